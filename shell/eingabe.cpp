/*
 * Keeps the pages in slots and decides for each incoming message whether it switches the page,
 * drives the progress or message page, goes to the page shown or goes up to the parent.
 * CreatePages must run before pages can be shown, and the factory must be set before that.
 * ShowPage is the one place that changes m_nCurrent, on which the default routing depends.
 * Messages are mostly posted on, so they arrive later; PagePreTranslate is the direct call, for
 * cases where the page must act at once or its answer counts.
 */
#include "shell/eingabe.h"

#include <configdata/config_settings.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include "shell/design.h"
#include "shell/dlg_meldung.h"
#include "shell/dlg_progress.h"
#include "shell/hover_help.h"
#include "shell/menu.h"
#include "shell/shell_ids.h"
#include "shell/ui_call.h"

unsigned char gPageRelayout[19] = {};

namespace shell {
namespace {

constexpr int kSlotOverview = 1;
constexpr int kSlotAnrufZuordnung = 2;
constexpr int kSlotWeitere = 8;
constexpr int kSlotUngesichert = 10;
// The command code that replaces the document: the features page prepares
// its barring model again (PAGE_WEITERE with wParam 8).
constexpr LPARAM kCmdLoadFile = 6;
constexpr WPARAM kPrepareBarring = 8;
constexpr int kAnswerFactoryReset = 8;
// The pages of the program, in the order they are created (slot 12 and 13
// are the container's own).
constexpr int kPageOrder[] = {0, 1, 2, 3, 4, 7, 8, 9, 10, 14, 11};
// Messages below this are the system's, never a page's or the bar's.
constexpr unsigned WM_USER = 0x0400;

// Without settings nothing counts as modified, so leaving the program asks no question.
bool Modified() {
  return gpSettings != nullptr && gpSettings->IsModified() != 0;
}

// Gives null for a plain widget as well as for a null pointer, so callers can pass an empty slot's
// page and test only the result.
MessageTarget* TargetOf(QWidget* w) {
  return dynamic_cast<MessageTarget*>(w);
}

}  // namespace

Eingabe::Eingabe(QWidget* parent) : CWnd(parent, kControlId) {
  for (int i = 0; i < 16; ++i) gPageRelayout[i] = 1;
}

Eingabe::~Eingabe() {
  // The pages are deleted while this class's members still exist; Qt's own child cleanup would run
  // only after they are gone.
  for (QWidget*& page : m_pPages) {
    if (page == nullptr) continue;
    QWidget* p = page;
    // The progress and message pages sit in their slots too: delete once.
    for (QWidget*& other : m_pPages)
      if (other == p) other = nullptr;
    delete p;
  }
  // Only the addresses are compared, as the page is already deleted. A pointer to another
  // container's progress page is left alone.
  if (gpProgress == m_pProgress) gpProgress = nullptr;
}

QWidget* Eingabe::GetPage(int slot) const {
  if (slot < 0 || slot >= kSlots) return nullptr;
  return m_pPages[static_cast<std::size_t>(slot)];
}

void Eingabe::SetPage(int slot, QWidget* page) {
  // A factory may return null; the slot then stays empty and ShowPage ignores requests for it.
  if (page == nullptr) return;
  page->setParent(this);
  page->hide();
  m_pPages[static_cast<std::size_t>(slot)] = page;
}

void Eingabe::CreatePages() {
  // Made before the factory runs, so that pages can already use gpProgress while they are being
  // built.
  m_pProgress = new DlgProgress(this);
  gpProgress = m_pProgress;
  if (m_Factory) {
    // Slots 5, 6 and 15 are not in the order and are not filled here.
    for (int slot : kPageOrder) SetPage(slot, m_Factory(slot, *this));
  }
  SetPage(kSlotProgress, m_pProgress);
  m_pMeldung = new DlgMeldung(this, 0);
  SetPage(kSlotMeldung, m_pMeldung);
  // Only the size of the design's page area is used: pages are children, so their coordinates
  // start at the container's own corner.
  FitPages(QRect(QPoint(0, 0), gDesign.m_rcPage.size()));
  m_rcWindow = GetWindowRect();
}

void Eingabe::FitPages(const QRect& rect) {
  for (QWidget* page : m_pPages) {
    if (page == nullptr) continue;
    if (MessageTarget* t = TargetOf(page)) {
      t->MoveWindow(rect);
    } else {
      page->setGeometry(rect);
    }
    page->update();
  }
}

void Eingabe::ShowPage(int id, bool by_id) {
  RunOnUi(this, [this, id, by_id] {
    const int slot = by_id ? id - static_cast<int>(PAGE_FIRST) : id;
    // A slot without a page keeps the page that is shown.
    if (GetPage(slot) == nullptr) return;
    if (QWidget* current = GetCurrentPage()) {
      if (MessageTarget* t = TargetOf(current)) {
        t->ShowWindow(false);
      } else {
        current->hide();
      }
      gbHoverHelpShown = false;
    }
    // Goes through all slots, not just the old and the new page, because a progress message can
    // show the progress page without making it current.
    for (int i = 0; i < kSlots; ++i) {
      QWidget* page = GetPage(i);
      if (page == nullptr) continue;
      MessageTarget* t = TargetOf(page);
      if (i == slot) {
        // A control on the page just hidden may still hold the mouse, which would keep mouse
        // events from the new page.
        if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
        if (t != nullptr) {
          t->ShowWindow(true);
        } else {
          page->show();
        }
        // The main dialog to the top (a platform without windows has no top).
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) window()->raise();
        // Set after the page is shown: code that runs during ShowWindow still sees the previous
        // page as current.
        m_nCurrent = i;
        if (gpMenu != nullptr) gpMenu->MarkSelected(i);
      } else if (t != nullptr) {
        t->ShowWindow(false);
      } else {
        page->hide();
      }
    }
  });
}

void Eingabe::RelayoutAll() {
  for (unsigned char& flag : gPageRelayout) flag = 1;
  // Only the page shown is told now; the others find their flag set when they are next shown.
  if (MessageTarget* t = TargetOf(GetCurrentPage())) t->PostMessage(UM_RELAYOUT, 0, 0);
}

void Eingabe::OnShowWindow(bool show) {
  if (show) RelayoutAll();
}

void Eingabe::paintEvent(QPaintEvent*) {}

void Eingabe::PostToParent(const Msg& msg) {
  PostToWindow(parentWidget(), msg.message, msg.wParam, msg.lParam);
}

void Eingabe::PostToSlot(int slot, unsigned message, WPARAM wParam, LPARAM lParam) {
  if (MessageTarget* t = TargetOf(GetPage(slot))) t->PostMessage(message, wParam, lParam);
}

void Eingabe::HandOn(int slot, const Msg& msg) {
  if (MessageTarget* t = TargetOf(GetPage(slot))) t->PostMessage(msg.message, msg.wParam, msg.lParam);
}

// False means the slot is empty, its page takes no messages, or the page declined; the caller may
// then route the message further.
bool Eingabe::PagePreTranslate(int slot, const Msg& msg) {
  MessageTarget* t = TargetOf(GetPage(slot));
  return t != nullptr && t->PreTranslateMessage(msg);
}

bool Eingabe::PreTranslateMessage(const Msg& msg) {
  const unsigned m = msg.message;
  const auto w = static_cast<int>(msg.wParam);
  switch (m) {
    case PAGE_ASSISTENT:
      if (msg.lParam == static_cast<LPARAM>(BTN_OK)) {
        PostToParent(msg);
        return true;
      }
      ShowPage(PAGE_ASSISTENT);
      // Then the default row: with wParam 1 the wizard gets it too.
      if (w == 1 && m_nCurrent == 0) {
        HandOn(0, msg);
        return true;
      }
      break;
    case PAGE_UEBERSICHT:
    case PAGE_ANSCHLUSS1:
    case PAGE_ANSCHLUSS2:
    case PAGE_ANSCHLUSS3:
    case PAGE_ANSCHLUSS4:
    case PAGE_ANRUFWEITERSCHALTUNG:
    case PAGE_WEITERE:
    case PAGE_SPEICHERN_LADEN:
      // The message number is itself the page id: 1030 - 1029 gives slot 1. With another wParam
      // the message is swallowed without a switch.
      if (w == 1) ShowPage(static_cast<int>(m - PAGE_FIRST), false);
      return true;
    case PAGE_ANRUFZUORDNUNG:
      // The ISDN page takes lParam as the MSN to edit.
      PagePreTranslate(kSlotAnrufZuordnung, msg);
      if (w == 1) ShowPage(kSlotAnrufZuordnung, false);
      return true;
    case PAGE_BEENDEN:
      if (w == 1) {
        if (Modified()) {
          ShowPage(kSlotUngesichert, false);
        } else {
          PostToWindow(parentWidget(), BTN_BEENDEN, 0, 0);
        }
      }
      return true;
    case PAGE_PROGRESS:
    case UM_UPDATE_PROGRESS:
      if (m_pProgress == nullptr) return true;
      if (msg.lParam != 0) m_pProgress->SetMode(static_cast<int>(msg.lParam));
      // wParam 1 is a request to switch to the progress page; other values are positions. Values
      // below 5 also show the page, but without changing m_nCurrent. As an unsigned WPARAM, -1 is
      // huge, so it does not show the page and only ends it through SetPos.
      if (w == 1) {
        ShowPage(PAGE_PROGRESS);
      } else {
        if (msg.wParam < 5) m_pProgress->ShowWindow(true);
        m_pProgress->SetPos(w);
      }
      return true;
    case PAGE_MELDUNG:
      if (m_pMeldung != nullptr) m_pMeldung->SetMessage(w);
      // Undoes the switched-off auto-hide of progress modes 11 and 12. UM_MELDUNG below shows the
      // same page but leaves the flag alone.
      if (m_pProgress != nullptr) m_pProgress->SetAutoHide(true);
      ShowPage(PAGE_MELDUNG);
      return true;
    case UM_INFOTEXT:
    case UM_REQUEST:
    case UM_MSN_DETECT_STEP:
      // This only adds a message to the features page; the request itself still takes the normal
      // way below.
      if (m == UM_REQUEST && msg.lParam == kCmdLoadFile)
        PostToSlot(kSlotWeitere, PAGE_WEITERE, kPrepareBarring, 0);
      // BTN_OK in wParam marks a message for the page shown, which gets it directly; anything else
      // is for the parent.
      if (msg.wParam == BTN_OK) {
        if (m_nCurrent >= 0) PagePreTranslate(m_nCurrent, msg);
      } else {
        PostToParent(msg);
      }
      return true;
    case UM_MELDUNG:
      if (m_pMeldung != nullptr) m_pMeldung->SetMessage(w);
      ShowPage(PAGE_MELDUNG);
      return true;
    case BTN_ASSISTENT_BEENDEN:
      if (w == 1) ShowPage(kSlotOverview, false);
      return true;
    case UM_MELDUNG_ANSWER:
      // The answer is read from the message page, not from the message. If it is not the factory
      // reset, "Zurück" leads to the save and load page, and otherwise wParam names the page to
      // show.
      if (msg.lParam == static_cast<LPARAM>(BTN_OK) && m_pMeldung != nullptr &&
          m_pMeldung->GetAnswer() == kAnswerFactoryReset) {
        PostToSlot(kSlotWeitere, PAGE_WEITERE, kPrepareBarring, 0);
        PostToWindow(parentWidget(), UM_REQUEST, UM_REQUEST, kAnswerFactoryReset);
      } else if (msg.lParam == static_cast<LPARAM>(BTN_ZURUECK)) {
        ShowPage(PAGE_SPEICHERN_LADEN);
      } else {
        ShowPage(w);
      }
      return true;
    default:
      break;
  }
  // The default row. What the page shown was given and declined comes back
  // up here: it is dropped, not handed on to the page again.
  if (m >= WM_USER && w == 1 && GetCurrentPage() != nullptr) {
    if (msg.hwnd != GetCurrentPage()) HandOn(m_nCurrent, msg);
    return true;
  }
  if (IsMouseMessage(m) && GetCurrentPage() != nullptr) {
    // Fetched afresh because the window may have moved since the last mouse message.
    m_rcWindow = GetWindowRect();
    if (m_rcWindow.contains(msg.pt) && PagePreTranslate(m_nCurrent, msg)) return true;
  }
  return CWnd::PreTranslateMessage(msg);
}

}  // namespace shell
