/*
 * Shows ten ISDN numbers, the names of two ports and a grid of boxes tying numbers to ports, and
 * turns the ticks into slot codes of the MSN table. The constructor builds the controls and calls
 * OnInitDialog; LoadFromDocument fills them, and UpdateEnable keeps each row's boxes in step with
 * its number. StoreToDocument writes names and numbers first, then has StorePortAssignment work
 * out the slots of both shown ports, and last stores whether a port rings on every number.
 */
#include "pages/dlg_isdn_anruf_zuordnung.h"

#include <configdata/config_settings.h>

#include <QPainter>

#include "pages/document_access.h"
#include "shell/design.h"
#include "shell/info_fenster.h"
#include "shell/k_look.h"
#include "shell/layout_metrics.h"
#include "shell/steuerung.h"

namespace pages {
namespace {

constexpr int kHeadingId = 1006;
constexpr int kSubHeadingId = 1150;
constexpr int kPageText = 20002;
constexpr unsigned kPictureId = 212;
constexpr unsigned kRowArrow = 135;
constexpr unsigned kRowArrowMask = 136;

// Rows of 25 pixels below the port names; the two box columns 24 pixels
// apart under the name edits.
constexpr int kRowTop = 148;
constexpr int kRowStep = 25;
constexpr int kBoxLeft = 318;
constexpr int kBoxStep = 24;
constexpr QRect kNameRect[2] = {shell::Ltrb(250, 66, 396, 87), shell::Ltrb(250, 92, 396, 113)};
// Ends at 150 + 250 = 400, two pixels below the tenth row's end at 148 + 250 = 398. A change to
// kRowTop or the row count has to be carried over here by hand.
constexpr QRect kFrame = shell::Ltrb(22, 118, 407, 150 + 10 * kRowStep);

QRect RowLabelRect(int k) {
  const int dx = gLayout.IsLargeFonts() ? -6 : 0;
  return shell::Ltrb(44 + dx, kRowTop + kRowStep * k + 4, 100, kRowTop + kRowStep * k + 21);
}
QRect MsnEditRect(int k) {
  return shell::Ltrb(104, kRowTop + kRowStep * k + 1, 270, kRowTop + kRowStep * k + 22);
}
QRect BoxRect(int p, int k) {
  const int x = kBoxLeft + kBoxStep * p;
  return shell::Ltrb(x, kRowTop + kRowStep * k + 3, x + 18, kRowTop + kRowStep * k + 21);
}

std::string Trimmed(const std::string& s) {
  return s.substr(0, static_cast<std::size_t>(DlgIsdnAnrufZuordnung::kMsnChars));
}

// The first row whose number equals row k's (k itself when none before).
int FirstEqual(const std::array<std::string, 10>& msn, int k) {
  // With the numbers 5, 7, 5 row 2 yields 0 and row 1 yields 1. Empty texts equal one another too,
  // so callers rule out an empty row k beforehand.
  for (int j = 0; j < k; ++j)
    if (msn[static_cast<std::size_t>(j)] == msn[static_cast<std::size_t>(k)]) return j;
  return k;
}

}  // namespace

bool StorePortAssignment(CMsnTable& table, int port, const std::array<std::string, 10>& msn,
                         const std::array<bool, 10>& ticked) {
  bool ring_on_all = true;
  // Read before the slots are cleared below, since it comes from the table's old state. An index
  // of 10 or more names no row of the page and counts as no outgoing MSN.
  int k0 = table.GetOutgoingMsn(port);
  if (k0 >= 10) k0 = -1;
  // The outgoing MSN's number cleared: the port has no outgoing MSN now.
  if (k0 >= 0 && msn[static_cast<std::size_t>(k0)].empty()) k0 = -1;
  // Equal numbers are known by their first row alone. If rows 1 and 3 hold the same number and k0
  // is 3, it becomes 1, so that it can match the j found for a ticked row.
  if (k0 >= 0) k0 = FirstEqual(msn, k0);
  for (int s = 0; s < CMsnTable::kSlots; ++s) table.SetAssign(port, s, 0);
  if (k0 >= 0) {
    // Slot 0 is kept for the outgoing MSN. The complement marks it as not ringing: row 2 gives ~2
    // = -3, while a ticked row 2 gives 2 + 1 = 3. The loop below overwrites the value if the row
    // turns out to be ticked.
    table.SetAssign(port, 0, static_cast<int8_t>(~k0));
    ring_on_all = false;
  }
  bool slot0_taken = false;
  int next = 1;
  std::array<bool, 10> assigned{};
  // With outgoing row 2 and distinct numbers ticked in rows 0, 2 and 4, slot 1 gets 1, slot 0 gets
  // 3 and slot 2 gets 5. Without an outgoing MSN the first ticked number goes to slot 0 and the
  // rest follow from slot 1.
  for (int k = 0; k < 10; ++k) {
    if (!ticked[static_cast<std::size_t>(k)] || msn[static_cast<std::size_t>(k)].empty()) continue;
    ring_on_all = false;
    const int j = FirstEqual(msn, k);
    // The same number ticked in two rows takes one slot only.
    if (assigned[static_cast<std::size_t>(j)]) continue;
    assigned[static_cast<std::size_t>(j)] = true;
    if (!slot0_taken && (k0 == -1 || j == k0)) {
      table.SetAssign(port, 0, static_cast<int8_t>(j + 1));
      slot0_taken = true;
    } else if (next < CMsnTable::kSlots) {
      table.SetAssign(port, next++, static_cast<int8_t>(j + 1));
    }
  }
  // Still true only if the port has no outgoing MSN and no ticked row with a number; its slots are
  // then all 0.
  return ring_on_all;
}

DlgIsdnAnrufZuordnung::DlgIsdnAnrufZuordnung(QWidget* parent)
    : CPage(parent, PAGE_ANRUFZUORDNUNG), m_Heading(this, kHeadingId), m_SubHeading(this, kSubHeadingId) {
  for (int k = 0; k < 10; ++k) {
    m_RowLabel[static_cast<std::size_t>(k)].setParent(this);
    m_RowLabel[static_cast<std::size_t>(k)].SetDlgCtrlID(kFirstRowLabelId + k);
    m_MsnEdit[static_cast<std::size_t>(k)].setParent(this);
    m_MsnEdit[static_cast<std::size_t>(k)].SetDlgCtrlID(kFirstMsnEditId + k);
  }
  // Controls exist for four ports, but OnInitDialog hides those with index 2 and 3, and load and
  // store leave these two ports alone.
  for (int p = 0; p < 4; ++p) {
    m_NameEdit[static_cast<std::size_t>(p)].setParent(this);
    m_NameEdit[static_cast<std::size_t>(p)].SetDlgCtrlID(kFirstNameEditId + p);
    for (int k = 0; k < 10; ++k) {
      Box(p, k).setParent(this);
      Box(p, k).SetDlgCtrlID(kFirstBoxId + 10 * p + k);
    }
  }
  OnInitDialog();
}

bool DlgIsdnAnrufZuordnung::OnInitDialog() {
  m_Picture.Load(kPictureId);
  m_Heading.SetWindowText(QStringLiteral("ISDN && Anrufzuordnung"));
  m_Heading.SetBold(true);
  m_Heading.MoveWindow(gLayout.m_rcTitle.adjusted(0, 0, 0, 3));
  m_SubHeading.SetWindowText(QStringLiteral("Carrex-ISDN Rufnummern"));
  m_SubHeading.SetBold(true);
  m_SubHeading.MoveWindow(gLayout.m_rcSubtitle.adjusted(0, 0, 0, 3));
  for (int k = 0; k < 10; ++k) {
    shell::KStatic& label = m_RowLabel[static_cast<std::size_t>(k)];
    label.SetWindowText(QStringLiteral("MSN %1").arg(k + 1));
    label.MoveWindow(RowLabelRect(k));
    shell::KEdit& e = m_MsnEdit[static_cast<std::size_t>(k)];
    e.MoveWindow(MsnEditRect(k));
    e.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e.setMaxLength(kMsnChars);
    e.InitBorder(0);
    AcceptDigitsOnly(&e);
    TrackChanges(&e);
    // Catches typed text as well as the setText calls of LoadFromDocument, so a row's boxes follow
    // its number at once.
    QObject::connect(&e, &QLineEdit::textChanged, this, [this] { UpdateEnable(); });
  }
  for (int p = 0; p < 4; ++p) {
    shell::KEdit& e = m_NameEdit[static_cast<std::size_t>(p)];
    if (p < 2) {
      e.MoveWindow(kNameRect[p]);
      e.InitBorder(static_cast<unsigned>(p + 1));
      TrackChanges(&e);
    } else {
      e.hide();
    }
    for (int k = 0; k < 10; ++k) {
      shell::KCheckButton& b = Box(p, k);
      if (p < 2) {
        b.MoveWindow(BoxRect(p, k));
        TrackChanges(&b);
      } else {
        b.hide();
      }
    }
  }
  return true;
}

void DlgIsdnAnrufZuordnung::LoadFromDocument() {
  ReadMsnTable([this](const CMsnTable& table) {
    for (int k = 0; k < 10; ++k) {
      const std::string text = table.GetMsnName(k);
      MsnEdit(k).setText(DocText(text));
      if (text.empty()) continue;
      for (int p = 0; p < 2; ++p) Box(p, k).setChecked(table.IsRinging(p, k));
    }
  });
  if (gpSettings != nullptr) {
    for (int p = 0; p < 2; ++p) NameEdit(p).setText(DocText(gpSettings->m_General.m_strIntGvName[p]));
  }
  // An edit set to the text it already holds sends no textChanged, so on a table without numbers
  // nothing else would disable the boxes.
  UpdateEnable();
}

void DlgIsdnAnrufZuordnung::UpdateEnable() {
  for (int k = 0; k < 10; ++k) {
    const bool filled = !MsnEdit(k).text().isEmpty();
    for (int p = 0; p < 2; ++p) {
      // Emptying a number drops its ticks for good; typing a new one enables the boxes but leaves
      // them unticked.
      if (!filled) Box(p, k).setChecked(false);
      Box(p, k).setEnabled(filled);
    }
  }
}

void DlgIsdnAnrufZuordnung::StoreToDocument() {
  if (gpSettings == nullptr) return;
  for (int p = 0; p < 2; ++p) gpSettings->m_General.m_strIntGvName[p] = ToDocText(NameEdit(p).text());
  std::array<std::string, 10> msn;
  for (int k = 0; k < 10; ++k) {
    msn[static_cast<std::size_t>(k)] = Trimmed(ToDocText(MsnEdit(k).text()));
    SetMsnText(k, msn[static_cast<std::size_t>(k)]);
  }
  bool ring_on_all[2] = {true, true};
  EditMsnTable([&](CMsnTable& table) {
    for (int p = 0; p < 2; ++p) {
      std::array<bool, 10> ticked{};
      for (int k = 0; k < 10; ++k) ticked[static_cast<std::size_t>(k)] = Box(p, k).isChecked();
      ring_on_all[p] = StorePortAssignment(table, p, msn, ticked);
    }
  });
  for (int p = 0; p < 2; ++p) gpSettings->m_CtrlGeneral.SetRingOnAllMsn(p, ring_on_all[p]);
  gpSettings->m_bExtAwsRead = 0;
}

void DlgIsdnAnrufZuordnung::FocusRow(int k) {
  // While the page is hidden the row is only remembered; OnShown sets the focus later and forgets
  // the row when the page hides.
  m_nFocusRow = k;
  if (IsShown()) MsnEdit(k).setFocus();
}

void DlgIsdnAnrufZuordnung::OnShown(bool show) {
  SetViewMode(show ? 1 : 0);
  if (gpBtnZurueck != nullptr) gpBtnZurueck->Show(show);
  if (!show) {
    m_nFocusRow = -1;
    if (gpInfoFenster != nullptr) gpInfoFenster->SetText(-1);
    return;
  }
  if (gpBtnHilfe != nullptr) {
    gpBtnHilfe->Show(true);
    gpBtnHilfe->Enable();
  }
  if (gpInfoFenster != nullptr) gpInfoFenster->SetText(kPageText);
  if (m_nFocusRow >= 0) MsnEdit(m_nFocusRow).setFocus();
  update();
}

bool DlgIsdnAnrufZuordnung::PreTranslateMessage(const shell::Msg& msg) {
  switch (msg.message) {
    case PAGE_ANRUFZUORDNUNG:
      if (msg.wParam == 1 && msg.lParam >= 0 && msg.lParam <= 9) FocusRow(static_cast<int>(msg.lParam));
      return true;
    case BTN_OK:
      Commit();
      ShowWindow(false);
      PostToParent(UM_REQUEST, PAGE_UEBERSICHT, 0);
      return true;
    case BTN_ZURUECK:
    case BTN_ABBRECHEN:
      Leave();
      return true;
    default:
      break;
  }
  return CPage::PreTranslateMessage(msg);
}

void DlgIsdnAnrufZuordnung::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(GetClientRect(), shell::look::Background());
  gDesign.DrawFramedRect(p, kFrame, 4);
  // The column headers in the port colours, above the boxes and beside the
  // port names.
  p.setFont(shell::look::Font(shell::look::kFontBold));
  for (int port = 0; port < 2; ++port) {
    const QColor colour = shell::look::Palette(port);
    const QRect head(kBoxLeft + kBoxStep * port, kFrame.y() + 6, 18, 18);
    p.fillRect(head, colour);
    p.setPen(Qt::white);
    p.drawText(head, Qt::AlignCenter, QString::number(port + 1));
    const QRect tag(kNameRect[port].x() - 24, kNameRect[port].y() + 1, 18, 19);
    p.fillRect(tag, colour);
    p.drawText(tag, Qt::AlignCenter, QString::number(port + 1));
  }
  p.setPen(QPen(Qt::white));
  // Starts at 1, so lines are drawn between the ten rows but not above the first: y runs from 173
  // to 373.
  for (int k = 1; k < 10; ++k) {
    const int y = kRowTop + kRowStep * k;
    p.drawLine(kFrame.x() + 1, y, shell::RightOf(kFrame) - 2, y);
  }
  for (int k = 0; k < 10; ++k) {
    shell::look::DrawMasked(p, kRowArrow, kRowArrowMask, QPoint(32, kRowTop + kRowStep * k + 8),
                            shell::look::IconSize());
  }
  m_Picture.Render(p, QRect(QPoint(88, 57), QSize(120, 60)));
}

}  // namespace pages
