// Assistent: the set-up wizard (page 1029, menu entry "Schritt für Schritt").
//
// A plain child window of the page container that owns up to eleven steps
// and shows one at a time: 0 welcome, 1 the ten MSNs (with the automatic MSN
// detection), 2 and 4 the terminal type of port 1 and 2, 3 and 5 their fax
// MSNs (only for a Telefax port), 10 the closing step; 6 to 9 hold none.
//
// Every message reaching the wizard is first handed to the step shown
// (unless it comes from inside that step, which has seen it already), then
// the wizard moves: "OK & Weiter" forward, "Zurück" back, "OK" on the last
// step ends the wizard with the overview page. UI thread only.
#pragma once

#include <array>
#include <memory>

#include "shell/page_dialog.h"
#include "shell/shell_ids.h"
#include "shell/wnd.h"

namespace pages {

// A key of a terminal step that the wizard acts on as the bar's message in
// wParam (BTN_OK_WEITER for Enter, BTN_ZURUECK for Escape).
inline constexpr unsigned UM_ASSISTENT_TASTE = 1190;

class Assistent : public shell::CWnd {
 public:
  static constexpr int kSteps = 11;
  static constexpr int kLastStep = 10;
  // The step total shown in the headings.
  static constexpr int kSchritte = 7;

  explicit Assistent(QWidget* parent);
  ~Assistent() override;

  bool PreTranslateMessage(const shell::Msg& msg) override;
  void OnShowWindow(bool show) override;

  int Current() const { return m_nCurrent; }
  int Target() const { return m_nTarget; }
  shell::CPageDialog* Step(int index) const;
  shell::CPageDialog* CurrentStep() const { return Step(m_nCurrent); }

  void MoveStep(bool forward);
  void ShowStep();
  void HideStep();

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  // Acts on a bar message (or a key given as one) after the step had it.
  bool Navigate(unsigned message);
  void Finish();
  bool FromInside(const shell::CPageDialog* step, const shell::Msg& msg) const;

  std::array<std::unique_ptr<shell::CPageDialog>, kSteps> m_pSteps;
  int m_nCurrent = -1;
  int m_nTarget = -1;
};

}  // namespace pages
