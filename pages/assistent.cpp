/*
 * Runs a row of child dialogs as one guided sequence. Two indexes carry the state: m_nTarget is
 * where navigation wants to go, m_nCurrent the step on screen, or -1 when there is none. A message
 * goes first to the step shown, whose result is ignored; Navigate then moves the target through
 * MoveStep, and ShowStep hides the old step and shows the new one. A page message sets the target
 * outright instead, so repeating one ends at the same step.
 */
#include "pages/assistent.h"

#include <configdata/config_settings.h>

#include <QPainter>

#include "pages/assistent_steps.h"
#include "shell/hover_help.h"
#include "shell/info_fenster.h"
#include "shell/k_look.h"
#include "shell/steuerung.h"

namespace pages {
namespace {

constexpr int kTextFactory = 20000;
constexpr int kTextChanged = 20011;
constexpr int kTelefax = 2;

// Odd indexes 3 to 9 are the fax positions of ports 0 to 3: index 7 stands for port (7 - 3) / 2 =
// 2. The constructor fills only 3 and 5.
bool IsFaxStep(int index) {
  return index >= 3 && index <= 9 && index % 2 == 1;
}

bool PortIsFax(int port) {
  return gpSettings != nullptr && port >= 0 && port < CCtrlGeneralSection::kPorts &&
         gpSettings->m_CtrlGeneral.m_nGeraeteTyp[port] == kTelefax;
}

}  // namespace

Assistent::Assistent(QWidget* parent) : shell::CWnd(parent, static_cast<int>(PAGE_ASSISTENT)) {
  hide();
  if (parent != nullptr) MoveWindow(parent->rect());
  m_pSteps[0] = std::make_unique<AssistentEinstieg>(this);
  m_pSteps[1] = std::make_unique<AssistentMsn>(this);
  for (int p = 0; p < 2; ++p) {
    // Index 2 + 2p holds the terminal step of port p and 3 + 2p its fax step. The heading number
    // is one-based: port 1 sits at index 4 and is headed as step 5.
    m_pSteps[static_cast<std::size_t>(2 + 2 * p)] =
        std::make_unique<AssistentEndgeraet>(this, p, 2 * p + 3, kSchritte);
    m_pSteps[static_cast<std::size_t>(3 + 2 * p)] = std::make_unique<AssistentFax>(this, p);
  }
  m_pSteps[kLastStep] = std::make_unique<AssistentFertig>(this);
  for (auto& step : m_pSteps) {
    if (step == nullptr) continue;
    step->MoveWindow(rect());
    step->hide();
  }
}

Assistent::~Assistent() = default;

shell::CPageDialog* Assistent::Step(int index) const {
  if (index < 0 || index >= kSteps) return nullptr;
  return m_pSteps[static_cast<std::size_t>(index)].get();
}

void Assistent::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), shell::look::Background());
}

void Assistent::OnShowWindow(bool show) {
  if (!show || gpInfoFenster == nullptr) return;
  const bool factory = gpSettings != nullptr && gpSettings->m_bWizardPending != 0;
  gpInfoFenster->SetText(factory ? kTextFactory : kTextChanged);
}

// Changes only the target; ShowStep has to follow to put it on screen. Going back stops at -1,
// going forward has no limit here, and ShowStep deals with both ends. From 2, with port 0 not a
// fax, the target goes to 3 and on to 4.
void Assistent::MoveStep(bool forward) {
  do {
    if (forward) {
      ++m_nTarget;
    } else if (m_nTarget > -1) {
      --m_nTarget;
    }
    // A fax step is passed over unless its port takes a Telefax.
  } while (IsFaxStep(m_nTarget) && !PortIsFax((m_nTarget - 3) / 2));
}

void Assistent::ShowStep() {
  // Back from the first step: the target returns to 0 and the step on screen stays untouched.
  if (m_nTarget <= -1) {
    m_nTarget = 0;
    return;
  }
  HideStep();
  bool skipped = false;
  while (m_nTarget < kSteps) {
    if (shell::CPageDialog* step = Step(m_nTarget)) {
      m_nCurrent = m_nTarget;
      step->ShowWindow(true);
      break;
    }
    // An index without a step is passed forwards, whatever the direction of the move: from 6 the
    // target runs on to 10.
    MoveStep(true);
    skipped = true;
  }
  // Past the last step: the closing step stays, never an empty wizard.
  if (m_nCurrent < 0 && Step(kLastStep) != nullptr) {
    m_nTarget = kLastStep;
    m_nCurrent = kLastStep;
    Step(kLastStep)->ShowWindow(true);
  }
  // The bar is adjusted here only after empty indexes were passed; otherwise it is left to the
  // step's own show handler.
  if (!skipped) return;
  if (m_nCurrent != kLastStep) {
    if (gpBtnZurueck != nullptr) gpBtnZurueck->Show(m_nCurrent != 0);
  } else if (gpBtnOk != nullptr) {
    gpBtnOk->Show(true);
  }
}

void Assistent::HideStep() {
  if (shell::CPageDialog* step = CurrentStep()) step->ShowWindow(false);
  m_nCurrent = -1;
}

void Assistent::Finish() {
  HideStep();
  if (gpBtnOk != nullptr) gpBtnOk->Show(false);
  m_nTarget = -1;
  ShowWindow(false);
  shell::PostToWindow(parentWidget(), BTN_ASSISTENT_BEENDEN, BTN_OK, 0);
  shell::PostToWindow(parentWidget(), UM_REQUEST, PAGE_UEBERSICHT, 0);
}

bool Assistent::FromInside(const shell::CPageDialog* step, const shell::Msg& msg) const {
  return msg.hwnd != nullptr && (msg.hwnd == step || step->isAncestorOf(msg.hwnd));
}

bool Assistent::Navigate(unsigned message) {
  switch (message) {
    case BTN_OK:
      // BTN_OK ends the wizard only at the last step; before that it counts as BTN_OK_WEITER.
      if (m_nTarget >= kLastStep) {
        Finish();
        return true;
      }
      [[fallthrough]];
    case BTN_OK_WEITER:
      MoveStep(true);
      ShowStep();
      return true;
    case BTN_ZURUECK:
    case BTN_ABBRECHEN:
      MoveStep(false);
      ShowStep();
      return true;
    default:
      return false;
  }
}

bool Assistent::PreTranslateMessage(const shell::Msg& msg) {
  shell::CPageDialog* step = CurrentStep();
  // The step shown has its say first; what came from inside it had it already.
  if (step != nullptr && step->IsVisibleFlag() && !FromInside(step, msg)) step->PreTranslateMessage(msg);
  switch (msg.message) {
    case PAGE_ASSISTENT:
      m_nTarget = 0;
      ShowStep();
      return true;
    case PAGE_ANSCHLUSS1:
    case PAGE_ANSCHLUSS2:
    case PAGE_ANSCHLUSS3:
    case PAGE_ANSCHLUSS4:
      // The page ids must be consecutive for this: PAGE_ANSCHLUSS2 gives index 4. PAGE_ANSCHLUSS3
      // gives 6, which holds no step, so ShowStep runs on to the closing step.
      m_nTarget = 2 * static_cast<int>(msg.message - PAGE_ANSCHLUSS1) + 2;
      ShowStep();
      return true;
    case UM_REQUEST:
      // A request the container handed down for the page is not sent back up.
      if (msg.wParam != BTN_OK) shell::PostToWindow(parentWidget(), msg.message, msg.wParam, msg.lParam);
      return true;
    case BTN_ASSISTENT_BEENDEN:
      HideStep();
      if (gpSteuerung != nullptr) gpSteuerung->ShowButtons(false, false, false, false, false, false, false);
      ShowWindow(false);
      m_nTarget = -1;
      return true;
    case UM_MSN_DETECT_STEP:
      // Only a wParam of 0, as AssistentMsn posts it, goes up to the container; other values end
      // here once the step has had them.
      if (msg.wParam == 0) shell::PostToWindow(parentWidget(), msg.message, msg.wParam, msg.lParam);
      return true;
    case UM_ASSISTENT_TASTE: {
      // A terminal step's key, acted on as the bar's message it stands for.
      const auto message = static_cast<unsigned>(msg.wParam);
      if (message != BTN_OK_WEITER && message != BTN_ZURUECK) return true;
      if (step != nullptr && step->IsVisibleFlag())
        step->PreTranslateMessage(shell::Msg{message, 1, 0, {}, this});
      Navigate(message);
      return true;
    }
    default:
      return Navigate(msg.message) || shell::CWnd::PreTranslateMessage(msg);
  }
}

}  // namespace pages
