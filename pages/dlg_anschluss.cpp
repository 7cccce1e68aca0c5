/*
 * Shows one internal port's settings as twelve rows of link and value, and swaps the rows for an
 * editing sub-dialog when a link is clicked. A click arrives in PreTranslateMessage as the link's
 * own id, OpenItem builds the matching sub-dialog and hides the summary; the sub-dialog's report
 * closes it, and ShowSummary reads the settings again through UpdateSummary. m_bSubShown tells
 * painting and mouse handling which of the two states holds. LinkRect, ValueRect and paintEvent
 * share one row grid. A timer per port polls gPageRelayout and has the link and button rectangles
 * refreshed once the flag is set.
 */
#include "pages/dlg_anschluss.h"

#include <configdata/config_settings.h>
#include <resources/resources.h>

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "pages/anschluss_sub.h"
#include "pages/document_access.h"
#include "shell/design.h"
#include "shell/eingabe.h"
#include "shell/gui_resources.h"
#include "shell/info_fenster.h"
#include "shell/k_look.h"
#include "shell/layout_metrics.h"
#include "shell/steuerung.h"

namespace pages {
namespace {

constexpr int kHeadingId = 1006;
constexpr int kSubHeadingId = 1150;
constexpr int kPageText = 20003;
constexpr int kFirstHelp = 20132;
constexpr unsigned kPortName = 10060;
constexpr unsigned kJa = 10037;
constexpr unsigned kNein = 10038;
constexpr unsigned kAutomatisch = 10058;
constexpr unsigned kDialtone = 10063;
constexpr unsigned kOutgoingSent = 10085;
constexpr unsigned kOutgoingSuppressed = 10086;
constexpr unsigned kLockWindow = 10071;
constexpr unsigned kFirstPortPicture = 155;
constexpr unsigned kRelayoutMs = 100;
constexpr int kRowTop = 93;
constexpr int kRowStep = 25;

// The index is the item number, as in kItemOption and in the text and enabled arrays of
// UpdateSummary: an item is moved in each of them or in none.
const char* const kLinkTexts[DlgAnschluss::kItems] = {"Carrex-ISDN Rufnummern kommend",
                                                      "Rufnummer gehend",
                                                      "Anschlussbezeichnung",
                                                      "Anzeige der Rufnummer - CLIP",
                                                      "Amtsbelegung",
                                                      "Tarifimpuls 16 kHz verwenden",
                                                      "Endgerät",
                                                      "Anklopfen",
                                                      "SMS/MMS-Empfang",
                                                      "Sammelruf",
                                                      "COLR",
                                                      "Ruhe vor dem Telefon"};

// The option of each item that opens AnschlussOption (-1: another dialog).
constexpr int kItemOption[DlgAnschluss::kItems] = {-1, -1, -1, 0, 1, 2, -1, 3, 4, 5, 6, 7};
constexpr int kItemTerminal = 6;

constexpr uint32_t kTypeAnrufbeantworter = 1;
constexpr uint32_t kTypeTelefax = 2;
constexpr uint32_t kTypeDoorline = 5;

QString YesNo(bool yes) {
  return res::String(yes ? kJa : kNein);
}

// A link as wide as its text; its value follows it on the row.
QRect LinkRect(int item, const QString& text) {
  const int width = QFontMetrics(shell::look::Font(shell::look::kFontNormal)).horizontalAdvance(text) + 22;
  return shell::Ltrb(26, kRowTop + kRowStep * item + 3, 26 + width, kRowTop + kRowStep * item + 22);
}
// Values stand in one column; a value too long for it starts further left,
// and a link reaching into the column pushes its value right: never over it.
constexpr int kValueLeft = 254;
constexpr int kValueRight = 404;
// Worked through: with after_link 234, a width of 160 starting at 254 would end at 414, so left
// becomes max(234, 404 - 160) = 244. A width of 200 gives 234: the gap to the link wins, and the
// rectangle stays 170 wide, narrower than the text. An empty text gives the plain column position
// unless the link reaches into it.
QRect ValueRect(int item, const QRect& link, const QString& text) {
  const int width = QFontMetrics(shell::look::Font(shell::look::kFontNormal)).horizontalAdvance(text) + 2;
  const int after_link = shell::RightOf(link) + 8;
  int left = std::max(kValueLeft, after_link);
  if (left + width > kValueRight) left = std::max(after_link, kValueRight - width);
  return shell::Ltrb(left, kRowTop + kRowStep * item + 5, kValueRight, kRowTop + kRowStep * item + 22);
}

}  // namespace

void ValueText::paintEvent(QPaintEvent* e) {
  if (isEnabled()) {
    KStatic::paintEvent(e);
    return;
  }
  QPainter p(this);
  p.setFont(shell::look::Font(shell::look::kFontNormal));
  p.setPen(shell::look::Palette(shell::look::kGrey));
  p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, GetWindowText());
}

QString TerminalLine(const QString& main_type, const QString& second_type) {
  QString line = QStringLiteral("N: %1, F: %2").arg(main_type, second_type);
  // A line of exactly 36 characters stays whole; one of 37 loses its last character and gains
  // three dots, so the result is at most 39 long.
  if (line.size() > DlgAnschluss::kTerminalChars) line = line.left(DlgAnschluss::kTerminalChars) + "...";
  return line;
}

DlgAnschluss::DlgAnschluss(QWidget* parent, int port)
    : CPage(parent, PAGE_ANSCHLUSS1 + static_cast<unsigned>(port)),
      m_nPort(port),
      m_Heading(this, kHeadingId),
      m_SubHeading(this, kSubHeadingId) {
  for (int i = 0; i < kItems; ++i) {
    m_Value[static_cast<std::size_t>(i)].setParent(this);
    m_Value[static_cast<std::size_t>(i)].SetDlgCtrlID(kValueIds[i]);
  }
  OnInitDialog();
}

DlgAnschluss::~DlgAnschluss() {
  KillTimer(TIMER_RELAYOUT + static_cast<unsigned>(m_nPort));
}

bool DlgAnschluss::OnInitDialog() {
  const QString name = FormatString(kPortName, {static_cast<long>(m_nPort + 1)});
  m_Heading.SetWindowText(QString::fromUtf8("Interne Anschlüsse / ") + name);
  m_Heading.SetBold(true);
  m_Heading.MoveWindow(gLayout.m_rcTitle.adjusted(0, 0, 0, 3));
  m_SubHeading.SetWindowText(name);
  m_SubHeading.SetBold(true);
  m_SubHeading.MoveWindow(gLayout.m_rcSubtitle.adjusted(0, 0, -150, 3));
  for (int i = 0; i < kItems; ++i) {
    const QString text = QString::fromUtf8(kLinkTexts[i]);
    const QRect link = LinkRect(i, text);
    m_Link[static_cast<std::size_t>(i)].Create(text, link, this, static_cast<unsigned>(kFirstItemId + i),
                                               kFirstHelp + i);
    m_Value[static_cast<std::size_t>(i)].MoveWindow(ValueRect(i, link, QString()));
  }
  // The pictures of both ports, a button over each: a click switches pages.
  for (int p = 0; p < 2; ++p) {
    const auto n = static_cast<std::size_t>(p);
    m_PortPicture[n].Load(kFirstPortPicture + static_cast<unsigned>(p));
    m_rcPortPicture[n] = QRect(QPoint(270 + 68 * p, 30), QSize(64, 32));
    // The button's id is the page id of its port, so a click comes back as a PAGE_ANSCHLUSS
    // message, which PreTranslateMessage tells from a sub-dialog's report by its wParam.
    m_PortButton[n].Create(QString(), m_rcPortPicture[n], this, PAGE_ANSCHLUSS1 + static_cast<unsigned>(p),
                           0);
    m_PortButton[n].SetBorder(false);
  }
  SetTimer(TIMER_RELAYOUT + static_cast<unsigned>(m_nPort), kRelayoutMs);
  return true;
}

void DlgAnschluss::OnTimer(unsigned id) {
  if (id != TIMER_RELAYOUT + static_cast<unsigned>(m_nPort)) return;
  // The flag is the request, the timer just the poll: Relayout clears the flag, so one request
  // costs one refresh, roughly 100 ms later at the longest.
  if (gPageRelayout[PageId() - PAGE_FIRST] != 0) Relayout();
}

void DlgAnschluss::Relayout() {
  m_rcWindow = GetWindowRect();
  m_rcClient = GetClientRect();
  for (auto& l : m_Link) l.UpdateRects();
  for (auto& b : m_PortButton) b.UpdateRect();
  gPageRelayout[PageId() - PAGE_FIRST] = 0;
}

// Null when nothing is open, and also when the open sub-dialog is of another kind.
CPortSubDialog* DlgAnschluss::OpenSub() const {
  return dynamic_cast<CPortSubDialog*>(SubDialog());
}

// Ids outside 1064 to 1075 are ignored. An open sub-dialog is closed before the next is built.
// Ownership goes to OpenSubDialog; the plain pointer serves to place and show the new one.
void DlgAnschluss::OpenItem(unsigned item_id) {
  const int item = static_cast<int>(item_id) - kFirstItemId;
  if (item < 0 || item >= kItems) return;
  CloseSubDialog();
  CPortSubDialog* sub = nullptr;
  // Items with an option share AnschlussOption: item 7 has option 3, for example. The four marked
  // -1 are picked by number in the branches below, and a new -1 entry needs a branch of its own
  // there.
  if (kItemOption[item] >= 0) {
    sub = OpenSubDialog(std::make_unique<AnschlussOption>(this, m_nPort, kItemOption[item]));
  } else if (item == 0) {
    sub = OpenSubDialog(std::make_unique<AnschlussMsnEingang>(this, m_nPort));
  } else if (item == 1) {
    sub = OpenSubDialog(std::make_unique<AnschlussMsnAbgang>(this, m_nPort));
  } else if (item == 2) {
    sub = OpenSubDialog(std::make_unique<AnschlussBezeichnung>(this, m_nPort));
  } else if (item == kItemTerminal) {
    sub = OpenSubDialog(std::make_unique<DlgEndgeraetU>(this, m_nPort, false));
  }
  // Must come before ShowSummary(false): with no sub-dialog to show, hiding the summary would
  // leave an empty page.
  if (sub == nullptr) return;
  sub->MoveWindow(GetClientRect());
  ShowSummary(false);
  sub->ShowWindow(true);
}

// Hiding stops after the widgets. Showing also sets what a sub-dialog or another page may have
// changed outside the summary: port buttons, info text, view mode and Back button. It then reads
// the values anew, so that a change just stored appears at once.
void DlgAnschluss::ShowSummary(bool show) {
  m_bSubShown = !show;
  m_Heading.setVisible(show);
  m_SubHeading.setVisible(show);
  for (auto& v : m_Value) v.setVisible(show);
  for (auto& l : m_Link) l.setVisible(show);
  for (auto& b : m_PortButton) b.Show(show);
  update();
  if (!show) return;
  for (auto& b : m_PortButton) b.Enable();
  if (gpInfoFenster != nullptr) gpInfoFenster->SetText(kPageText);
  SetViewMode(0);
  if (gpBtnZurueck != nullptr) gpBtnZurueck->Show(true);
  UpdateSummary();
}

void DlgAnschluss::UpdateSummary() {
  if (gpSettings == nullptr) return;
  const int p = m_nPort;
  const CCtrlGeneralSection& c = gpSettings->m_CtrlGeneral;
  const CControllerSettings& k = gpSettings->m_Controller;
  const uint32_t type = c.m_nGeraeteTyp[p];
  std::array<QString, kItems> text;
  std::array<bool, kItems> enabled;
  enabled.fill(true);

  ReadMsnTable([&](const CMsnTable& table) {
    for (int m = 0; m < 10; ++m) {
      const std::string t = table.GetMsn(m);
      if (!t.empty() && table.IsRinging(p, m)) text[0] += DocText(t) + ' ';
    }
    // The outgoing MSN wherever the port keeps it, not only in slot 0.
    std::string out;
    const int k0 = table.GetOutgoingMsn(p);
    if (k0 >= 0 && k0 < 10) out = table.GetMsn(k0);
    // A '#' at the end is not shown: "123#" becomes "123". A lone "#" becomes empty and is
    // reported as automatic, just like an index outside 0 to 9.
    if (!out.empty() && out.back() == '#') out.pop_back();
    if (out.empty()) {
      text[1] = res::String(kAutomatisch);
    } else {
      text[1] = FormatString(c.m_nClir[p] == 0 ? kOutgoingSent : kOutgoingSuppressed, {DocText(out)});
    }
  });
  text[2] = DocText(gpSettings->m_General.m_strIntGvName[p]);
  text[3] = YesNo(c.m_nClip[p] != 0);
  text[4] = res::StringLine(kDialtone, c.m_nPreferedDialtone[p] != 0 ? 0 : 1);
  enabled[4] = type != kTypeDoorline;
  text[5] = YesNo(k.m_bChargePulse16k[p] != 0);
  const QString main_name = gGuiResources.GetDeviceTypeName(static_cast<int>(type));
  text[6] = p == 0 ? main_name
                   : TerminalLine(main_name,
                                  gGuiResources.GetDeviceTypeName(static_cast<int>(c.m_nGeraeteTypN[p])));
  // Inverted against the other yes/no rows: a stored 0 reads as yes, another value as no.
  text[7] = YesNo(c.m_nCallWaitingTone[p] == 0);
  enabled[7] = type != kTypeAnrufbeantworter && c.CanRingCircuit(p);
  text[8] = YesNo(k.m_bSms[p] != 0);
  text[9] = YesNo(c.m_nRingCircuit[p] != 0);
  enabled[9] = type != kTypeAnrufbeantworter && type != kTypeTelefax && type != kTypeDoorline;
  text[10] = YesNo(c.m_nColr[p] != 0);
  // m_bRingAllowed 0 wins over a lock time: the row says yes and the window is not read. Otherwise
  // a lock time of 0 means no, and another value is unpacked into the hours and minutes of the
  // window.
  if (k.m_bRingAllowed[p] == 0) {
    text[11] = res::String(kJa);
  } else if (k.m_nRingLockTime[p] == 0) {
    text[11] = res::String(kNein);
  } else {
    int bh = 0, bm = 0, eh = 0, em = 0;
    k.GetRingLockTime(p, bh, bm, eh, em);
    text[11] = FormatString(kLockWindow, {static_cast<long>(bh), static_cast<long>(bm), static_cast<long>(eh),
                                          static_cast<long>(em)});
  }
  enabled[11] = type != kTypeDoorline;

  for (int i = 0; i < kItems; ++i) {
    const auto n = static_cast<std::size_t>(i);
    m_Value[n].SetWindowText(text[n]);
    // The position depends on the new text and on where the link really is, so each update places
    // the value again.
    m_Value[n].MoveWindow(ValueRect(i, m_Link[n].geometry(), text[n]));
    m_Value[n].setEnabled(enabled[n]);
    m_Link[n].SetState(enabled[n] ? 0 : 1);
  }
}

void DlgAnschluss::OnShown(bool show) {
  for (auto& b : m_PortButton) b.Show(show);
  if (!show) {
    m_bSubShown = false;
    return;
  }
  ShowSummary(true);
  gPageRelayout[PageId() - PAGE_FIRST] = 1;
  Relayout();
}

// The order matters: an open sub-dialog sees each message first, then come link clicks, page
// messages, the page's own Back and Cancel, and last the mouse.
bool DlgAnschluss::PreTranslateMessage(const shell::Msg& msg) {
  const unsigned m = msg.message;
  if (CPortSubDialog* sub = OpenSub()) {
    if (sub->PreTranslateMessage(msg)) return true;
    if ((m >= BTN_OK && m <= BTN_ABBRECHEN) || m == shell::WM_TIMER) return true;
  }
  if (m >= static_cast<unsigned>(kFirstItemId) && m < static_cast<unsigned>(kFirstItemId + kItems) &&
      msg.wParam == 1) {
    OpenItem(m);
    return true;
  }
  if (m == UM_RELAYOUT) {
    Relayout();
    return true;
  }
  if (m >= PAGE_ANSCHLUSS1 && m <= PAGE_ANSCHLUSS4) {
    // wParam tells the two uses of a page message apart: BTN_OK or BTN_ZURUECK is the report of a
    // sub-dialog, which is closed before the summary is rebuilt.
    if (msg.wParam == BTN_OK || msg.wParam == BTN_ZURUECK) {
      CloseSubDialog();
      ShowSummary(true);
      return true;
    }
    // A port picture button: the main dialog shows that port's page.
    ShowWindow(false);
    return false;
  }
  if ((m == BTN_ZURUECK || m == BTN_ABBRECHEN) && OpenSub() == nullptr) {
    ShowWindow(false);
    if (gpBtnZurueck != nullptr) gpBtnZurueck->Show(false);
    PostToParent(UM_REQUEST, PAGE_UEBERSICHT, 0);
    return true;
  }
  if (::IsMouseMessage(m) && !m_bSubShown) {
    bool on_link = false;
    // The call stands left of || so that each link sees the message even after one has taken it;
    // with the operands swapped, a link the pointer has just left could miss the move.
    for (auto& l : m_Link) on_link = l.PreTranslateMessage(msg) || on_link;
    if (on_link) return true;
    if (m == shell::WM_MOUSEMOVE && GetWindowRect().contains(msg.pt) && gpInfoFenster != nullptr)
      gpInfoFenster->RestoreDefault();
    for (auto& b : m_PortButton)
      if (b.PreTranslateMessage(msg)) return true;
  }
  return CPage::PreTranslateMessage(msg);
}

void DlgAnschluss::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(GetClientRect(), shell::look::Background());
  if (m_bSubShown) return;
  const QRect frame = shell::Ltrb(22, kRowTop - 2, 407, kRowTop + kRowStep * kItems + 2);
  p.fillRect(frame, gDesign.m_brushPastel[static_cast<std::size_t>(m_nPort)]);
  p.setPen(QPen(shell::look::Palette(m_nPort)));
  p.drawRect(frame.adjusted(0, 0, -1, -1));
  p.setPen(QPen(Qt::white));
  for (int i = 1; i < kItems; ++i) {
    const int y = kRowTop + kRowStep * i;
    p.drawLine(frame.x() + 1, y, shell::RightOf(frame) - 2, y);
  }
  for (std::size_t i = 0; i < 2; ++i) m_PortPicture[i].Render(p, m_rcPortPicture[i]);
  // From this port's tab down to the summary.
  const QRect& own = m_rcPortPicture[static_cast<std::size_t>(m_nPort)];
  p.setPen(QPen(shell::look::Palette(m_nPort), 2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(own.adjusted(-1, -1, 0, 0));
  // The middle of the picture: 270 + 32 = 302 for port 0, 338 + 32 = 370 for port 1. The line ends
  // at the top of the frame, y 91.
  const int x = own.x() + own.width() / 2;
  p.drawLine(x, shell::BottomOf(own), x, frame.y());
}

}  // namespace pages
