/*
 * Runs the start screen as a small modal dialog. OnInitDialog sizes it from the design, starts the
 * timer, places the button and builds the version text; after that either the tick count or a
 * button message calls EndDialog(1). The system information may be absent: the version then stays
 * blank and the button takes its ordinary icon.
 */
#include "shell/dlg_willkommen.h"

#include <platform/system_info.h>
#include <resources/resources.h>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "shell/design.h"
#include "shell/k_look.h"
#include "shell/shell_ids.h"

namespace shell {
namespace {

// Where the version is drawn: the bottom left of the picture, below its rule.
constexpr QRect kVersionRect = Ltrb(40, 394, 340, 410);

}  // namespace

DlgWillkommen::DlgWillkommen(QWidget* parent) : CDialog(parent, kTemplateId) {
  m_Picture = res::Picture(kPictureId);
  setWindowIcon(res::Icon(128));
}

DlgWillkommen::~DlgWillkommen() {
  // m_nTimer is nonzero only while the timer runs; OnTimer clears it after its own KillTimer, so
  // the timer is not killed twice.
  if (m_nTimer != 0) KillTimer(kTimerId);
}

bool DlgWillkommen::OnInitDialog() {
  const QSize size = gDesign.m_szWelcome;
  MoveWindow(QRect(QPoint(0, 0), size));
  // Only a top-level window is centred, within the screen area left free by task bars; as a child
  // the dialog stays at its parent's origin.
  if (isWindow()) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect avail = screen->availableGeometry();
      move(avail.center() - QPoint(size.width() / 2, size.height() / 2));
    }
  }
  m_nTimer = SetTimer(kTimerId, 1000);
  m_rcVersion = kVersionRect;
  m_rcClient = GetClientRect();
  const int r = RightOf(m_rcClient);
  const int b = BottomOf(m_rcClient);
  // With r = 500 and b = 420 the button spans 420 to 480 across and 396 to 412 down.
  m_rcButton = Ltrb(r - 80, b - 24, r - 20, b - 8);
  m_BtnWeiter.Create(QStringLiteral("Weiter"), m_rcButton, this, BTN_OK_WEITER, 0);
  m_BtnWeiter.SetKind(KFlatButton::kIconLeft);
  m_BtnWeiter.SetIconVariant(gpSystemInfo != nullptr && gpSystemInfo->IsWin9xOrMe());
  m_BtnWeiter.Enable();
  m_BtnWeiter.ShowState(true);
  const std::string version = gpSystemInfo != nullptr ? gpSystemInfo->GetVersionText() : std::string();
  m_strVersion = QStringLiteral("Version: %1").arg(QString::fromLatin1(version.c_str()));
  return true;
}

void DlgWillkommen::OnTimer(unsigned id) {
  if (id != kTimerId) {
    CDialog::OnTimer(id);
    return;
  }
  ++m_nTicks;
  // Whole seconds count: 10000 ms gives ten ticks, and so does 10500. A time below 1000 ms ends at
  // the first tick.
  if (m_nTicks >= gDesign.m_nWelcomeTimeMs / 1000) {
    KillTimer(kTimerId);
    m_nTimer = 0;
    EndDialog(1);
  }
}

bool DlgWillkommen::PreTranslateMessage(const Msg& msg) {
  // There is no return here: the message still goes on to the button and the base class after the
  // dialog was told to end.
  if (msg.message == BTN_OK || msg.message == BTN_OK_WEITER) EndDialog(1);
  if (m_BtnWeiter.PreTranslateMessage(msg)) return true;
  return CDialog::PreTranslateMessage(msg);
}

void DlgWillkommen::moveEvent(QMoveEvent* e) {
  m_BtnWeiter.UpdateRect();
  CDialog::moveEvent(e);
}

void DlgWillkommen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Read again at each paint, so the picture is scaled to the current size; the version text keeps
  // its fixed place.
  m_rcClient = GetClientRect();
  p.fillRect(m_rcClient, Qt::white);
  if (!m_Picture.isNull()) p.drawImage(m_rcClient, m_Picture);
  p.setFont(look::Font(look::kFontNormal));
  p.setPen(Qt::black);
  p.drawText(m_rcVersion, Qt::AlignLeft | Qt::AlignTop, m_strVersion);
}

}  // namespace shell
