#include "shell/praxel_pages.h"

#include <QPainter>

#include "resources/resources.h"
#include "shell/design.h"
#include "shell/gui_resources.h"
#include "shell/hover_help.h"
#include "shell/info_fenster.h"
#include "shell/shell_ids.h"
#include "shell/steuerung.h"

namespace shell {
namespace {

constexpr int kSlotOnOffline = 11;
constexpr int kSlotRemote = 14;
constexpr unsigned kMenuTextFirst = 10000;

QString FirstLine(unsigned id) {
  const QString line = res::StringLine(id, 0);
  return line.isNull() ? QString() : line;
}

}  // namespace

PlaceholderPage::PlaceholderPage(QWidget* parent, int page_id, const QString& title)
    : CPageDialog(parent, page_id), m_strTitle(title) {
  hide();
}

bool PlaceholderPage::PreTranslateMessage(const Msg& msg) {
  if (msg.message >= PAGE_ASSISTENT && msg.message <= BTN_LOESCHEN) return true;
  return CPageDialog::PreTranslateMessage(msg);
}

void PlaceholderPage::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  dc.fillRect(rect(), Qt::white);
  const QRect panel(30, 38, 370, 80);
  gDesign.DrawFramedRect(dc, panel, 4);
  dc.setFont(gGuiResources.m_Fonts[3]);
  dc.setPen(Qt::black);
  QString title = m_strTitle;
  title.replace(QStringLiteral("&&"), QStringLiteral("&"));
  dc.drawText(panel.adjusted(12, 10, -12, -40), Qt::AlignLeft | Qt::AlignVCenter, title);
  dc.setFont(gGuiResources.m_Fonts[1]);
  dc.drawText(panel.adjusted(12, 40, -12, -10), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
              QStringLiteral("Diese Seite folgt in einer späteren Version."));
}

DlgOnOffline::DlgOnOffline(QWidget* parent)
    : CPageDialog(parent, kTemplateId),
      m_Heading(this, 1006),
      m_Title(this, 1150),
      m_Online(this),
      m_Offline(this) {
  m_Heading.SetWindowText(QStringLiteral("Tk-Anlage - Einstieg in die Konfiguration"));
  m_Heading.SetBold(true);
  m_Heading.MoveWindow(QRect(30, 8, 370, 22));
  m_Title.SetWindowText(QStringLiteral("Auswahl der Konfigurationsart"));
  m_Title.MoveWindow(QRect(42, 44, 340, 22));
  m_Online.setObjectName(QString::number(kOnlineId));
  m_Online.setText(QStringLiteral("Konfiguration Online starten"));
  m_Online.setGeometry(52, 90, 300, 24);
  m_Online.setChecked(true);
  m_Offline.setObjectName(QString::number(kOfflineId));
  m_Offline.setText(QStringLiteral("Konfiguration Offline starten"));
  m_Offline.setGeometry(52, 124, 300, 24);
  for (QRadioButton* b : {&m_Online, &m_Offline}) {
    b->setFont(gGuiResources.m_Fonts[1]);
    b->setAutoFillBackground(false);
  }
  hide();
}

void DlgOnOffline::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  dc.fillRect(rect(), Qt::white);
  gDesign.DrawFramedRect(dc, QRect(30, 38, 370, 130), 4);
}

void DlgOnOffline::PostToParent(unsigned message, WPARAM wParam, LPARAM lParam) {
  PostToWindow(parentWidget(), message, wParam, lParam);
}

void DlgOnOffline::OnShowWindow(bool show) {
  if (show) {
    if (gpBtnOk != nullptr) {
      gpBtnOk->SetVisible(true);
      gpBtnOk->Enable();
    }
    if (gpBtnBeenden != nullptr) gpBtnBeenden->SetVisible(true);
    // "OK & Weiter" has the same place as "OK".
    if (gpBtnOkWeiter != nullptr) gpBtnOkWeiter->SetVisible(false);
    if (gpInfoFenster != nullptr) gpInfoFenster->SetText(20120);
    return;
  }
  if (gpInfoFenster != nullptr) gpInfoFenster->SetText(m_bOnlineChosen ? 20050 : 20001);
  if (gpBtnOk != nullptr) gpBtnOk->Disable();
  if (gpBtnOkWeiter != nullptr) gpBtnOkWeiter->SetVisible(false);
  if (m_bChosen) PostToParent(UM_REQUEST, UM_REQUEST, m_bOnlineChosen ? CMD_LOAD_DEVICE : CMD_OFFLINE);
}

bool DlgOnOffline::PreTranslateMessage(const Msg& msg) {
  switch (msg.message) {
    case BTN_OK:
    case BTN_OK_WEITER:
      m_bOnlineChosen = m_Online.isChecked();
      m_bChosen = true;
      ShowWindow(false);
      return true;
    case BTN_ABBRECHEN:
      PostToParent(PAGE_BEENDEN, 1, 0);
      return true;
    case BTN_ZURUECK:
    case BTN_BEENDEN:
    case UM_MELDUNG_ANSWER:
    case UM_INFOTEXT:
    case UM_REQUEST:
      PostToParent(msg.message, msg.wParam, msg.lParam);
      return true;
    case PAGE_PROGRESS:
      return true;
    default:
      return CPageDialog::PreTranslateMessage(msg);
  }
}

Eingabe::PageFactory PraxelPageFactory() {
  return [](int slot, Eingabe& container) -> QWidget* {
    const int id = static_cast<int>(PAGE_FIRST) + slot;
    if (slot == kSlotOnOffline) return new DlgOnOffline(&container);
    if (slot == kSlotRemote) return new PlaceholderPage(&container, id, QStringLiteral("Fernkonfiguration"));
    return new PlaceholderPage(&container, id, FirstLine(kMenuTextFirst + static_cast<unsigned>(slot)));
  };
}

}  // namespace shell
