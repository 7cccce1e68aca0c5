/*
 * Builds the command bar's buttons from one table and passes their clicks on to the parent window.
 * The constructor publishes the bar and its buttons through global pointers, and Create then gives
 * the buttons their text, place and message. A button message with wParam 1 reaches
 * PreTranslateMessage, which hands it to OnButton for the parent, while mouse messages go to the
 * visible buttons. Showing or moving the bar sets gbBarRelayout, and Relayout refreshes the
 * buttons' rectangles before the next paint at the latest. SetViewMode and SetEditMode work
 * through the global pointers and do nothing while no bar exists.
 */
#include "shell/steuerung.h"

#include <platform/system_info.h>
#include <resources/resources.h>

#include <QPainter>

#include "shell/menu.h"
#include "shell/shell_ids.h"
#include "shell/ui_call.h"

shell::Steuerung* gpSteuerung = nullptr;
shell::KFlatButton* gpBtnOk = nullptr;
shell::KFlatButton* gpBtnAwsAendern = nullptr;
shell::KFlatButton* gpBtnZurueck = nullptr;
shell::KFlatButton* gpBtnAbbrechen = nullptr;
shell::KFlatButton* gpBtnOkWeiter = nullptr;
shell::KFlatButton* gpBtnHilfe = nullptr;
shell::KFlatButton* gpBtnAssistentBeenden = nullptr;
shell::KFlatButton* gpBtnBeenden = nullptr;
shell::KFlatButton* gpBtnOptionen = nullptr;
shell::KFlatButton* gpBtnLoeschen = nullptr;
bool gbBarRelayout = false;

namespace shell {
namespace {

constexpr unsigned kBackgroundPicture = 160;
constexpr int kShift = 20;

struct ButtonDef {
  // A pointer to member names the button without an instance, so one constant table serves both
  // Create and Relayout through this->*def.member.
  KFlatButton Steuerung::*member;
  const char* text;
  unsigned message;
  QRect rect;
  int kind;
};

// Each wide enough for its bold text beside its icon under the fonts here
// (the arrows at the right edge, the one of "OK & Weiter" and "Optionen" at
// the left).
const ButtonDef kButtons[10] = {
    {&Steuerung::m_BtnOk, "OK", BTN_OK, Ltrb(377, 5, 411, 22), 2},
    {&Steuerung::m_BtnAwsAendern, "AWS jetzt ändern", BTN_OK, Ltrb(291, 5, 411, 22), 2},
    {&Steuerung::m_BtnZurueck, "Zurück", BTN_ZURUECK, Ltrb(253, 5, 311, 22), 2},
    {&Steuerung::m_BtnAbbrechen, "Abbrechen", BTN_ABBRECHEN, Ltrb(229, 5, 311, 22), 2},
    {&Steuerung::m_BtnOkWeiter, "OK & Weiter", BTN_OK_WEITER, Ltrb(318, 5, 409, 22), 1},
    {&Steuerung::m_BtnHilfe, "", BTN_HILFE, Ltrb(24, 5, 54, 22), 3},
    {&Steuerung::m_BtnAssistentBeenden, "Assistent beenden", BTN_ASSISTENT_BEENDEN, Ltrb(24, 5, 153, 22), 2},
    // Wide enough for its bold text and the arrow (at 168 the text ran
    // into the arrow and was shortened); no button shown with it sits there.
    {&Steuerung::m_BtnBeenden, "Konfiguration beenden", BTN_BEENDEN, Ltrb(23, 5, 183, 22), 2},
    {&Steuerung::m_BtnOptionen, "Optionen", BTN_OPTIONEN, Ltrb(65, 5, 137, 22), 1},
    {&Steuerung::m_BtnLoeschen, "Löschen", BTN_LOESCHEN, Ltrb(65, 5, 135, 22), 1},
};

}  // namespace

// The pointers are valid from here on, but the buttons get their text and rectangle only in
// Create. A second bar would take the pointers over.
Steuerung::Steuerung(QWidget* parent) : CWnd(parent, kControlId) {
  gpSteuerung = this;
  gpBtnOk = &m_BtnOk;
  gpBtnAwsAendern = &m_BtnAwsAendern;
  gpBtnZurueck = &m_BtnZurueck;
  gpBtnAbbrechen = &m_BtnAbbrechen;
  gpBtnOkWeiter = &m_BtnOkWeiter;
  gpBtnHilfe = &m_BtnHilfe;
  gpBtnAssistentBeenden = &m_BtnAssistentBeenden;
  gpBtnBeenden = &m_BtnBeenden;
  gpBtnOptionen = &m_BtnOptionen;
  gpBtnLoeschen = &m_BtnLoeschen;
  m_Background = res::Picture(kBackgroundPicture);
  // Qt does not clear the background first, so paintEvent must cover the whole client area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

Steuerung::~Steuerung() {
  // If a newer bar has taken over the pointers, they stay with it.
  if (gpSteuerung != this) return;
  gpSteuerung = nullptr;
  gpBtnOk = gpBtnAwsAendern = gpBtnZurueck = gpBtnAbbrechen = gpBtnOkWeiter = nullptr;
  gpBtnHilfe = gpBtnAssistentBeenden = gpBtnBeenden = gpBtnOptionen = gpBtnLoeschen = nullptr;
}

void Steuerung::Create() {
  // Without system information the plain icon variant is not chosen.
  const bool plain = gpSystemInfo != nullptr && gpSystemInfo->IsWin9xOrMe();
  for (const ButtonDef& def : kButtons) {
    KFlatButton& b = this->*def.member;
    b.Create(QString::fromUtf8(def.text), def.rect, this, def.message, 0);
    if (&b != &m_BtnOk && &b != &m_BtnAwsAendern) b.SetState(KFlatButton::kNormal, true);
    b.SetKind(def.kind);
    b.SetIconVariant(plain);
  }
}

void Steuerung::ShowButtons(bool assistent_beenden, bool ok_weiter, bool zurueck, bool hilfe, bool ok,
                            bool abbrechen, bool beenden) {
  // The flags are captured by value because, called from a worker, the lambda runs after
  // ShowButtons has returned. One lambda keeps the whole switch together on the UI thread.
  RunOnUi(this, [=, this] {
    // These three have no flag and are hidden first, since they share space with others: "AWS
    // jetzt ändern" spans x 291 to 411 and would cover "OK" at 377 to 411.
    m_BtnAwsAendern.Show(false);
    m_BtnOptionen.Show(false);
    m_BtnLoeschen.Show(false);
    m_BtnAssistentBeenden.Show(assistent_beenden);
    m_BtnOkWeiter.Show(ok_weiter);
    m_BtnZurueck.Show(zurueck);
    m_BtnHilfe.Show(hilfe);
    m_BtnOk.Show(ok);
    m_BtnAbbrechen.Show(abbrechen);
    m_BtnBeenden.Show(beenden);
  });
}

void Steuerung::OnButton(const Msg& msg) {
  if (msg.message >= BTN_OK && msg.message <= BTN_BEENDEN) PostToWindow(parentWidget(), msg.message, 1, 0);
}

bool Steuerung::PreTranslateMessage(const Msg& msg) {
  // Only wParam 1 marks a button's message; the same number with another wParam goes on to the
  // base class.
  if (msg.message >= BTN_OK && msg.message <= BTN_OPTIONEN && msg.wParam == 1) {
    OnButton(msg);
    return true;
  }
  if (shell::IsMouseMessage(msg.message)) {
    // Fetched anew for each mouse message, as msg.pt is compared in screen coordinates and the bar
    // may have moved.
    m_rcWindow = GetWindowRect();
    if (m_rcWindow.contains(msg.pt)) {
      bool consumed = false;
      // The loop does not stop at the first button that consumes the message, so every visible
      // button gets to see it.
      for (KFlatButton* b :
           {&m_BtnOkWeiter, &m_BtnAssistentBeenden, &m_BtnOk, &m_BtnAwsAendern, &m_BtnZurueck,
            &m_BtnAbbrechen, &m_BtnHilfe, &m_BtnBeenden, &m_BtnOptionen, &m_BtnLoeschen}) {
        if (b->IsWindowVisible() && b->PreTranslateMessage(msg)) consumed = true;
      }
      if (consumed) return true;
    }
  }
  return CWnd::PreTranslateMessage(msg);
}

LRESULT Steuerung::WindowProc(const Msg& msg) {
  LRESULT result = 0;
  // Runs calls that CallOnUi sends to this bar; the base class would answer them with 0 without
  // running them.
  if (HandleUiCall(msg, &result)) return result;
  return CWnd::WindowProc(msg);
}

void Steuerung::Relayout() {
  if (!gbBarRelayout) return;
  m_rcWindow = GetWindowRect();
  m_rcClient = GetClientRect();
  for (const ButtonDef& def : kButtons) (this->*def.member).UpdateRect();
  gbBarRelayout = false;
}

// The shift is relative to the present place: from x 229 one call to the left gives 209, a second
// 189. Calls to the left and right must therefore be paired.
void Steuerung::ShiftButton(bool left) {
  QRect r = m_BtnAbbrechen.geometry();
  r.translate(left ? -kShift : kShift, 0);
  m_BtnAbbrechen.MoveWindow(r);
  m_BtnAbbrechen.UpdateRect();
}

void Steuerung::showEvent(QShowEvent* e) {
  gbBarRelayout = true;
  CWnd::showEvent(e);
}

void Steuerung::moveEvent(QMoveEvent* e) {
  gbBarRelayout = true;
  // A move need not cause a repaint, so the rectangles are refreshed here and not left to
  // paintEvent.
  Relayout();
  CWnd::moveEvent(e);
}

void Steuerung::paintEvent(QPaintEvent*) {
  Relayout();
  QPainter p(this);
  m_rcClient = GetClientRect();
  // White shows where the picture is missing or transparent; the picture itself is scaled to the
  // client area.
  p.fillRect(m_rcClient, Qt::white);
  if (!m_Background.isNull()) p.drawImage(m_rcClient, m_Background);
}

}  // namespace shell

void SetViewMode(int show_ok) {
  // The constructor sets all ten pointers together, so this one check covers the other buttons
  // too.
  if (gpBtnOk == nullptr) return;
  gpBtnOk->Show(show_ok > 0);
  gpBtnOk->Disable();
  gpBtnZurueck->Show(true);
  gpBtnAbbrechen->Show(false);
  gpBtnLoeschen->Show(false);
  // A negative show_ok hides "OK" just as 0 does, but leaves the menu alone.
  if (show_ok == 0 && gpMenu != nullptr) gpMenu->Select(-2);
}

// "OK" is enabled but not shown here, so after SetViewMode(0) it stays hidden. "Zurück" goes
// before "Abbrechen" appears because their rectangles overlap.
void SetEditMode() {
  if (gpBtnOk == nullptr) return;
  gpBtnOk->Enable();
  gpBtnZurueck->Show(false);
  gpBtnAbbrechen->Show(true);
  if (gpMenu != nullptr) gpMenu->Lock(-2);
}

bool IsMouseMessage(unsigned message) {
  // The shell:: qualifier is needed: without it this function would call itself without end.
  return shell::IsMouseMessage(message) || message == shell::WM_MOUSEHOVER || message == shell::WM_MOUSELEAVE;
}
