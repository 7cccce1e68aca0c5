/*
 * Offers two radio buttons as a page and posts the outcome to the parent. Create attaches the page
 * and preselects the first option; each show places the controls and loads their texts again. "OK"
 * reads the choice, marks the settings as modified and posts UM_OPTION_RESULT with the heading's
 * id and 0 or 1. Leaving by another button posts the same message with the template id and that
 * button, so the parent tells the cases apart by wParam.
 */
#include "shell/dlg_option.h"

#include <configdata/config_settings.h>
#include <resources/resources.h>

#include <QPainter>

#include "shell/design.h"
#include "shell/hover_help.h"
#include "shell/info_fenster.h"
#include "shell/k_look.h"
#include "shell/layout_metrics.h"
#include "shell/steuerung.h"

namespace shell {

DlgOption::DlgOption(QWidget* parent, unsigned heading_id, unsigned info_id, unsigned option1_id,
                     unsigned option2_id)
    : CPageDialog(parent, kTemplateId),
      m_nHeadingId(heading_id),
      m_nInfoId(info_id),
      m_nOption1Id(option1_id),
      m_nOption2Id(option2_id),
      m_Heading(this, kHeadingId),
      m_Info(this, kInfoId),
      m_Option1(this, kOption1Id),
      m_Option2(this, kOption2Id) {
  hide();
  for (KCheckButton* b : {&m_Option1, &m_Option2}) {
    b->SetRadio(true);
    // A click while the panel is shown starts an edit.
    QObject::connect(b, &QAbstractButton::clicked, this, [this] {
      if (m_bShown) SetEditMode();
    });
  }
}

void DlgOption::Create(QWidget* parent) {
  setParent(parent);
  hide();
  m_Info.SetBold(true);
  m_nChoice = 0;
  m_Option1.setChecked(true);
}

// Asking the second button is enough: with neither checked, the choice counts as 0, the first
// option.
void DlgOption::ReadChoice() {
  m_nChoice = m_Option2.isChecked() ? 1 : 0;
}

void DlgOption::OnShowWindow(bool show) {
  m_bShown = show;
  if (!show) {
    // Hiding ends an edit, so the next show does not begin in edit mode.
    SetViewMode(0);
    return;
  }
  if (gpBtnOk != nullptr) gpBtnOk->Show(true);
  m_Heading.MoveWindow(gLayout.m_rcTitle);
  m_Info.MoveWindow(gLayout.m_rcSubtitle.adjusted(0, 0, 50, 0));
  m_Option1.MoveWindow(gLayout.m_rcLine[0]);
  m_Option2.MoveWindow(gLayout.m_rcLine[1]);
  m_Heading.SetWindowText(res::String(m_nHeadingId));
  m_Info.SetWindowText(res::String(m_nInfoId));
  m_Option1.setText(res::String(m_nOption1Id));
  m_Option2.setText(res::String(m_nOption2Id));
  if (m_bOkEnabled && gpBtnOk != nullptr) gpBtnOk->Enable();
  update();
}

bool DlgOption::PreTranslateMessage(const Msg& msg) {
  switch (msg.message) {
    case BTN_OK:
      ReadChoice();
      if (gpSettings != nullptr) gpSettings->SetModified(1);
      PostToWindow(parentWidget(), UM_OPTION_RESULT, m_nHeadingId, m_nChoice);
      ShowWindow(false);
      return true;
    case WM_MOUSEHOVER:
      return true;
    case UM_REQUEST:
      PostToWindow(parentWidget(), msg.message, msg.wParam, msg.lParam);
      return true;
    case BTN_ZURUECK:
    case BTN_HILFE:
    case BTN_ABBRECHEN:
      ShowWindow(false);
      PostToWindow(parentWidget(), UM_OPTION_RESULT, kTemplateId, static_cast<LPARAM>(msg.message));
      return true;
    default:
      break;
  }
  if (::IsMouseMessage(msg.message)) {
    m_rcWindow = GetWindowRect();
    if (m_rcWindow.contains(msg.pt)) {
      // The second option is asked only if the first did not take the message, and the default
      // help returns only if neither did. Either way the message still goes on to the base class.
      if (!m_Option1.PreTranslateMessage(msg) && !m_Option2.PreTranslateMessage(msg) &&
          gpInfoFenster != nullptr)
        gpInfoFenster->RestoreDefault();
    }
  }
  return CPageDialog::PreTranslateMessage(msg);
}

void DlgOption::paintEvent(QPaintEvent*) {
  if (!m_bShown) return;
  m_rcWindow = GetWindowRect();
  m_rcClient = GetClientRect();
  QPainter p(this);
  p.fillRect(m_rcClient, look::Background());
  gDesign.DrawPagePanel(p, 5);
}

}  // namespace shell
