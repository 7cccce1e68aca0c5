// Eingabe: the page container (control 1003), the area in which the pages
// appear, and the first station of the shell's message routing.
//
// It holds every page once, hidden, in sixteen slots (slot = page id - 1029),
// shows one at a time, owns the progress page (slot 12) and the message page
// (slot 13), turns progress and message requests into calls on them, and
// hands the bar's and the pages' messages (wParam 1) to the page shown. A
// message addressed to the page shown that the page declines reaches the
// container on its way up and ends there: it is not handed on again.
//
// UI thread; ShowPage may also be called from a worker (queued to the UI
// thread).
#pragma once

#include <array>
#include <functional>

#include "shell/wnd.h"

namespace shell {

class DlgMeldung;
class DlgProgress;

class Eingabe : public CWnd {
 public:
  static constexpr int kControlId = 1003;
  static constexpr int kSlots = 16;
  static constexpr int kSlotProgress = 12;
  static constexpr int kSlotMeldung = 13;

  // Makes the page of a slot, as a child of the container (null: the slot
  // stays empty). Called by CreatePages in the order the pages are created.
  using PageFactory = std::function<QWidget*(int slot, Eingabe& container)>;

  explicit Eingabe(QWidget* parent = nullptr);
  ~Eingabe() override;

  // The pages of the program come from `factory` (set before CreatePages).
  void SetPageFactory(PageFactory factory) { m_Factory = std::move(factory); }
  void CreatePages();
  void FitPages(const QRect& rect);
  // `id` is a page id (by_id) or a slot index. An id without a page keeps
  // the page that is shown.
  void ShowPage(int id, bool by_id = true);
  void RelayoutAll();

  int GetCurrent() const { return m_nCurrent; }
  QWidget* GetPage(int slot) const;
  QWidget* GetCurrentPage() const { return GetPage(m_nCurrent); }
  DlgProgress* GetProgress() const { return m_pProgress; }
  DlgMeldung* GetMeldung() const { return m_pMeldung; }

  bool PreTranslateMessage(const Msg& msg) override;
  void OnShowWindow(bool show) override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void PostToParent(const Msg& msg);
  void PostToSlot(int slot, unsigned message, WPARAM wParam, LPARAM lParam);
  // Posts `msg` on to the page in `slot`.
  void HandOn(int slot, const Msg& msg);
  bool PagePreTranslate(int slot, const Msg& msg);
  void SetPage(int slot, QWidget* page);

  DlgProgress* m_pProgress = nullptr;
  std::array<QWidget*, kSlots> m_pPages{};
  QRect m_rcWindow;
  int m_nCurrent = -1;
  DlgMeldung* m_pMeldung = nullptr;
  PageFactory m_Factory;
};

}  // namespace shell

// One flag per page: lay out again when next shown (read and cleared by the
// pages). The container sets the first 16; RelayoutAll sets all 19.
extern unsigned char gPageRelayout[19];
