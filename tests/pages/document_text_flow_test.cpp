// The document's texts are Windows-1252 bytes, as the files and the device
// hold them; the controls show and take them as Unicode. A name with umlauts,
// "ß" and "€" typed into each kind of text control reaches the document as
// its 1252 bytes, a 1252 text of the document shows as the user wrote it,
// and the configuration printout reads back as typed.
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>

#include "configdata/hotdial_list.h"
#include "device_flow_fixture.h"
#include "pages/anschluss_sub.h"
#include "pages/dlg_isdn_anruf_zuordnung.h"
#include "pages/dlg_remote.h"
#include "pages/dlg_sicherheit.h"
#include "testsupport/qt/run_tool.h"

namespace pages::testing {
namespace {

// The same text as the user types it and as the document keeps it.
const QString kTyped = QString::fromUtf8("B\u00fcro \u00df \u20ac");
const std::string kBytes = "B\xFCro \xDF \x80";
// An MSN with a name, as a device or a file may hold it.
const std::string kMsnBytes = "4711 " + kBytes;

enum class Field {
  kPortName,
  kAssignmentPortName,
  kBarringListName,
  kBarringLabel,
  kSpeedDialName,
  kRemoteNumber,
  kMsnText,
  kCallThroughCaller,
};

struct FieldCase {
  Field field;
  const char* name;
};

std::string CaseName(const ::testing::TestParamInfo<FieldCase>& info) {
  return info.param.name;
}

class DocumentTextFlowTest : public DeviceFlowFixture {
 protected:
  // Typed key by key as a German keyboard gives the characters: the key
  // events carry the text, whatever key makes it.
  static void KeyIn(QWidget* widget, const QString& text) {
    for (const QChar c : text)
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
  static bool TypeText(QWidget* window, int id, const QString& text) {
    auto* edit = Control<QLineEdit>(window, id);
    if (edit == nullptr) return false;
    edit->setFocus();
    edit->selectAll();
    KeyIn(edit, text);
    return edit->text() == text;
  }
  // Barring list 2 named `name`, its first number labelled `label`.
  void SetBarringListText(const QString& name, const QString& label) {
    auto* over = dynamic_cast<DlgExterneSperrungen*>(Weitere(DlgWeitere::kBarring));
    ASSERT_NE(over, nullptr);
    over->PostMessage(1066, 1, 0);
    ASSERT_TRUE(Until([&] { return over->Detail() != nullptr && over->Detail()->isVisible(); }));
    QWidget* detail = over->Detail();
    ASSERT_TRUE(TypeText(detail, DlgExterneSperrungenDetail::kNameEditId, name));
    ASSERT_TRUE(TypeText(detail, BarringListDialog::kFirstNumberId, "0900"));
    ASSERT_TRUE(TypeText(detail, BarringListDialog::kFirstLabelId, label));
    Bar(BTN_OK);
    ASSERT_TRUE(Until([&] { return over->Detail() == nullptr; }));
    CloseWeitere();
  }
  // Speed dial 3 named `name` in the list's own cell editor.
  void SetSpeedDialName(const QString& name) {
    QWidget* page = Weitere(DlgWeitere::kSpeedDial);
    auto* list = Control<shell::KListCtrl>(page, DlgKurzwahlen::kListId);
    ASSERT_NE(list, nullptr);
    EditCell(*list, 3, 3, "0301234567");
    QTreeWidgetItem* row = list->topLevelItem(3);
    list->scrollToItem(row);
    const QRect r = list->visualItemRect(row);
    const int left = list->columnWidth(0) + list->columnWidth(1);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       QPoint(left + list->columnWidth(2) / 2, r.center().y()));
    Pump();
    auto* editor = list->window()->findChild<shell::KListEdit*>("1001");
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    KeyIn(editor, name);
    QTest::keyClick(editor, Qt::Key_Return);
    Pump();
    Bar(BTN_OK);
    CPage* weitere = dynamic_cast<CPage*>(dlg_->GetEingabe().GetPage(SlotOf(PAGE_WEITERE)));
    ASSERT_TRUE(Until([&] { return weitere->SubDialog() == nullptr; }));
  }

  // Types `text` into the field's control on its page and ends the page the
  // way that stores it.
  void Enter(Field field, const QString& text) {
    switch (field) {
      case Field::kPortName: {
        QWidget* name = PortItem(2);
        ASSERT_TRUE(TypeText(name, AnschlussBezeichnung::kNameId, text));
        EndPortItem();
        break;
      }
      case Field::kAssignmentPortName: {
        CPage* page = ShowPage(PAGE_ANRUFZUORDNUNG);
        ASSERT_TRUE(TypeText(page, DlgIsdnAnrufZuordnung::kFirstNameEditId, text));
        Bar(BTN_OK);
        break;
      }
      case Field::kBarringListName:
        SetBarringListText(text, "Mehrwert");
        break;
      case Field::kBarringLabel:
        SetBarringListText("Teuer", text);
        break;
      case Field::kSpeedDialName:
        SetSpeedDialName(text);
        break;
      case Field::kRemoteNumber: {
        Post(PAGE_REMOTE, 0, 0);
        QWidget* page = dlg_->GetEingabe().GetPage(SlotOf(PAGE_REMOTE));
        ASSERT_TRUE(TypeText(page, DlgRemote::kNumberId, text));
        // Stored at once; the connection it then asks for is not run.
        Bar(BTN_OK);
        break;
      }
      default:
        FAIL() << "no typing into this field";
    }
  }
  // What the document holds of the field.
  static std::string Stored(Field field) {
    switch (field) {
      case Field::kPortName:
      case Field::kAssignmentPortName:
        return gpSettings->m_General.m_strIntGvName[0];
      case Field::kBarringListName:
        return gpSettings->m_Zonen.m_strName[2];
      case Field::kBarringLabel:
        return gpSettings->m_Zonen.m_lstLabels[2].empty() ? std::string()
                                                          : gpSettings->m_Zonen.m_lstLabels[2].front();
      case Field::kSpeedDialName:
        return gpHotDialList->GetName(3);
      case Field::kRemoteNumber:
        return gpSettings->m_General.GetRemoteZiel();
      default:
        return {};
    }
  }

  // The document as a file or the device brings it: every field below holds
  // 1252 bytes.
  static void Seed() {
    gpSettings->m_General.m_strIntGvName[0] = kBytes;
    gpSettings->Msn()->m_Table.SetMsn(kMsnBytes, 0);
    gpHotDialList->SetEntry(3, "0301234567", "PIZZA");
    gpHotDialList->SetName(3, kBytes);
    gpSettings->m_Controller.SetCallThrough("4713", kBytes);
    gpSettings->m_General.SetRemoteTarget(kBytes, "");
  }
  // The text the field's control shows.
  QString Shown(Field field) {
    switch (field) {
      case Field::kPortName: {
        auto* edit = Control<QLineEdit>(PortItem(2), AnschlussBezeichnung::kNameId);
        return edit != nullptr ? edit->text() : QString("(no control)");
      }
      case Field::kAssignmentPortName:
      case Field::kMsnText: {
        const int id = field == Field::kMsnText ? DlgIsdnAnrufZuordnung::kFirstMsnEditId
                                                : DlgIsdnAnrufZuordnung::kFirstNameEditId;
        auto* edit = Control<QLineEdit>(ShowPage(PAGE_ANRUFZUORDNUNG), id);
        return edit != nullptr ? edit->text() : QString("(no control)");
      }
      case Field::kSpeedDialName: {
        auto* list = Control<shell::KListCtrl>(Weitere(DlgWeitere::kSpeedDial), DlgKurzwahlen::kListId);
        return list != nullptr ? list->GetItemText(3, 2) : QString("(no control)");
      }
      case Field::kCallThroughCaller: {
        auto* edit = Control<QLineEdit>(Weitere(DlgWeitere::kCallThrough), DlgSicherheit::kCallerId);
        return edit != nullptr ? edit->text() : QString("(no control)");
      }
      case Field::kRemoteNumber: {
        Post(PAGE_REMOTE, 0, 0);
        auto* edit =
            Control<QLineEdit>(dlg_->GetEingabe().GetPage(SlotOf(PAGE_REMOTE)), DlgRemote::kNumberId);
        return edit != nullptr ? edit->text() : QString("(no control)");
      }
      default:
        return QString("(not shown)");
    }
  }
};

class TypedTextTest : public DocumentTextFlowTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(TypedTextTest, ReachesTheDocumentAsWindows1252) {
  Open(false);
  Enter(GetParam().field, kTyped);
  EXPECT_EQ(testsupport::ControlHex(Stored(GetParam().field)), testsupport::ControlHex(kBytes));
}

INSTANTIATE_TEST_SUITE_P(EveryTextControl, TypedTextTest,
                         ::testing::Values(FieldCase{Field::kPortName, "PortName"},
                                           FieldCase{Field::kAssignmentPortName, "AssignmentPortName"},
                                           FieldCase{Field::kBarringListName, "BarringListName"},
                                           FieldCase{Field::kBarringLabel, "BarringLabel"},
                                           FieldCase{Field::kSpeedDialName, "SpeedDialName"},
                                           FieldCase{Field::kRemoteNumber, "RemoteNumber"}),
                         CaseName);

class DocumentTextShownTest : public DocumentTextFlowTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(DocumentTextShownTest, ShowsAsTheUserWroteIt) {
  // Going offline starts from the defaults: the texts come in after it, as a
  // load would bring them.
  Open(false);
  Seed();
  const QString expected = GetParam().field == Field::kMsnText ? QString("4711 ") + kTyped : kTyped;
  EXPECT_EQ(Shown(GetParam().field), expected);
  // With PRAXEL_SHOT_DIR set the window is kept there, for looking at.
  if (const char* keep = std::getenv("PRAXEL_SHOT_DIR"); keep != nullptr) {
    QDir().mkpath(keep);
    dlg_->grab().save(QString(keep) + "/text_" + GetParam().name + ".png");
  }
}

INSTANTIATE_TEST_SUITE_P(EveryTextControl, DocumentTextShownTest,
                         ::testing::Values(FieldCase{Field::kPortName, "PortName"},
                                           FieldCase{Field::kAssignmentPortName, "AssignmentPortName"},
                                           FieldCase{Field::kMsnText, "MsnText"},
                                           FieldCase{Field::kSpeedDialName, "SpeedDialName"},
                                           FieldCase{Field::kCallThroughCaller, "CallThroughCaller"},
                                           FieldCase{Field::kRemoteNumber, "RemoteNumber"}),
                         CaseName);

// Typed on the pages, printed from the save and load page into a PDF: the
// printout reads back as typed, with no double conversion on the way.
TEST_F(DocumentTextFlowTest, PrintoutShowsTypedTextsAsTyped) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "poppler-utils missing";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.path() + "/config.pdf";
  Open(false);
  Enter(Field::kPortName, kTyped);
  Enter(Field::kBarringListName, QString::fromUtf8("Stra\u00dfe \u20ac"));
  ASSERT_EQ(Stored(Field::kPortName), kBytes);

  dialogs_.ExpectPrintToPdf(pdf);
  SaveLoad(DlgSpeichernLaden::kRadioIds[4]);
  ASSERT_TRUE(Until([&] { return Idle(); }));
  const QString text = testsupport::PdfPages(pdf).join('\f');
  EXPECT_TRUE(text.contains(kTyped)) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8("Stra\u00dfe \u20ac"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QChar(0xC3))) << text.toStdString();  // "Ã": UTF-8 read as 1252
}

}  // namespace
}  // namespace pages::testing
