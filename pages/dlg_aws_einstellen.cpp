/*
 * Lists the call forwardings, one row per port or per MSN, and opens the detail dialog of the row
 * clicked. InPbx asks the settings each time which kind of row applies, while m_Slots, m_nMsnRows
 * and m_nShown are set in OnInitDialog, which OnShowWindow runs if it has not run yet. A row
 * link's message leads to OpenDetail; the detail posts UM_SUBDLG_CLOSED when done, and the list
 * then drops it and reads the forwardings again. While a detail is open, button messages are
 * handed on to it.
 */
#include "pages/dlg_aws_einstellen.h"

#include <QPainter>

#include "configdata/config_settings.h"
#include "pages/dlg_aws_einstellen_detail.h"
#include "pages/document_access.h"
#include "pages/forwarding_rows.h"
#include "resources/resources.h"
#include "shell/design.h"
#include "shell/eingabe.h"
#include "shell/hover_help.h"
#include "shell/info_fenster.h"
#include "shell/k_look.h"
#include "shell/layout_metrics.h"
#include "shell/menu.h"
#include "shell/steuerung.h"

namespace pages {

using namespace shell;

namespace {

constexpr unsigned kFirstRow = 1064;

bool InPbx() {
  return gpSettings != nullptr && gpSettings->m_bAwsInPbx != 0;
}

QRect LinkRect(int row) {
  const QRect& line = gLayout.m_rcLine[static_cast<size_t>(row)];
  return Ltrb(line.x(), line.y() - 1, line.x() + 170, line.y() + 18);
}

// True when `w` is `root` or lies inside it.
bool Inside(const QWidget* root, const QWidget* w) {
  for (; w != nullptr; w = w->parentWidget())
    if (w == root) return true;
  return false;
}

}  // namespace

DlgAwsEinstellen::DlgAwsEinstellen(QWidget* parent, unsigned msn_rows)
    : CPageDialog(parent, kTemplateId),
      m_nMsnRows(msn_rows),
      m_Heading(this, 1006),
      m_SubHeading(this, 1150) {
  hide();
  for (int i = 0; i < 11; ++i) m_Text[static_cast<size_t>(i)] = std::make_unique<KStatic>(this, 1104 + i);
}

DlgAwsEinstellen::~DlgAwsEinstellen() {
  delete m_pDetail;
}

// Three non-empty MSNs give m_nMsnRows 3 and m_nShown 4, the fourth row being the one for all
// MSNs; in the telephone system two rows are shown. All eleven links are created and the surplus
// hidden, so msn_rows may be at most 10.
bool DlgAwsEinstellen::OnInitDialog() {
  m_bInit = true;
  m_Slots = ExchangeRowSlots();
  if (m_nMsnRows == 0) m_nMsnRows = InPbx() ? 2 : static_cast<unsigned>(m_Slots.size());
  m_nShown = InPbx() ? 2 : m_nMsnRows + 1;
  m_Heading.MoveWindow(gLayout.m_rcTitle);
  m_SubHeading.MoveWindow(gLayout.m_rcSubtitle);
  m_SubHeading.SetBold(true);
  const int help = InPbx() ? 20046 : 20047;
  for (int i = 0; i < 11; ++i) {
    auto& link = m_Link[static_cast<size_t>(i)];
    link.Create(GetRowLabel(i), LinkRect(i), this, kFirstRow + static_cast<unsigned>(i), help);
    const QRect& value = gLayout.m_rcValue[static_cast<size_t>(i)];
    m_Text[static_cast<size_t>(i)]->MoveWindow(Ltrb(212, value.y(), RightOf(value), BottomOf(value)));
    const bool shown = i < static_cast<int>(m_nShown);
    link.ShowWindow(shown);
    m_Text[static_cast<size_t>(i)]->ShowWindow(shown);
  }
  return true;
}

QString DlgAwsEinstellen::GetRowLabel(int row) const {
  if (InPbx()) return res::String(10060).replace("%ld", QString::number(row + 1));
  if (row == static_cast<int>(m_nMsnRows)) return res::String(21069);
  // The number shown is the row's, the text the slot's: with m_Slots {0, 3}, row 1 reads "MSN 2: "
  // and the MSN of slot 3. Slot 0 fills in for hidden rows past the end, which OnInitDialog labels
  // too.
  const int slot = row < static_cast<int>(m_Slots.size()) ? m_Slots[static_cast<size_t>(row)] : 0;
  return QStringLiteral("MSN %1: %2").arg(row + 1).arg(DocText(MsnText(slot)));
}

void DlgAwsEinstellen::UpdateEntries() {
  for (unsigned i = 0; i < m_nShown; ++i) m_Text[i]->SetWindowText(QString());
  if (gpSettings == nullptr) return;
  const CRufUmleitung& r = gpSettings->m_RufUmleitung;
  if (InPbx()) {
    for (unsigned p = 0; p < m_nShown && p < 2; ++p) {
      std::string target = r.m_strDivertNumber[p];
      // A number whose first byte is 0xFF counts as none. The cast is needed where char is signed:
      // the byte would otherwise compare as -1.
      if (!target.empty() && static_cast<unsigned char>(target[0]) == 0xFF) target.clear();
      m_Text[p]->SetWindowText(ForwardingText(PbxTypeForText(r.m_nDivertType[p]), target));
    }
  } else {
    // Several slots may serve the same number; the row's own slot wins. With m_Slots {0, 3}, slot
    // 1 serving the MSN of row 1 fills that row first, slot 3 overwrites it and marks it owned,
    // and a later slot 5 is skipped. Without an own entry the first non-empty text stays. The row
    // for all MSNs gets no text here.
    std::vector<bool> owned(m_Slots.size(), false);
    for (int k = 0; k < CRufUmleitung::kExtSlots; ++k) {
      const ExternalForwarding f = ReadExternalForwarding(k);
      // The row of the MSN the forwarding serves, by its exact number.
      const int row = RowOfServedNumber(m_Slots, f.served);
      if (row < 0 || row >= static_cast<int>(m_nMsnRows)) continue;
      const bool own_slot = m_Slots[static_cast<size_t>(row)] == k;
      if (owned[static_cast<size_t>(row)] && !own_slot) continue;
      if (own_slot) owned[static_cast<size_t>(row)] = true;
      const QString text = ForwardingText(f.type, f.target);
      if (own_slot || m_Text[static_cast<size_t>(row)]->GetWindowText().isEmpty())
        m_Text[static_cast<size_t>(row)]->SetWindowText(text);
    }
  }
  if (gpInfoFenster != nullptr) gpInfoFenster->SetText(InPbx() ? 20124 : 20007);
}

void DlgAwsEinstellen::CloseDetail() {
  if (m_pDetail == nullptr) return;
  m_pDetail->ShowWindow(false);
  // The detail may be reporting from inside its own handler.
  m_pDetail->deleteLater();
  // Cleared at once although the deletion comes later: until then messages and painting must
  // already treat the detail as gone.
  m_pDetail = nullptr;
}

void DlgAwsEinstellen::OpenDetail(unsigned message) {
  const unsigned row = message - kFirstRow;
  unsigned index = row;
  QString name;
  if (InPbx()) {
    name = res::String(10060).replace("%ld", QString::number(row + 1));
  } else if (row == m_nMsnRows) {
    index = kAllMsnsRow;
    name = res::String(21069);
  } else {
    // Labelled, stored and sent by the slot of the MSN the row shows.
    index = static_cast<unsigned>(m_Slots[row]);
    // The bare MSN, not the row label: the detail stores this name as the number the forwarding
    // serves.
    name = DocText(MsnText(m_Slots[row]));
  }
  CloseDetail();
  m_pDetail = new DlgAwsEinstellenDetail(this, index);
  m_pDetail->SetName(name);
  m_pDetail->OnInitDialog();
  m_pDetail->MoveWindow(GetClientRect());
  m_pDetail->ShowWindow(true);
}

bool DlgAwsEinstellen::PreTranslateMessage(const Msg& msg) {
  if (m_pDetail != nullptr && msg.message >= BTN_OK && msg.message <= BTN_LOESCHEN) {
    // A button message already addressed to the detail is let through instead of being posted to
    // it once more.
    if (Inside(m_pDetail, msg.hwnd)) return false;
    PostToWindow(m_pDetail, msg.message, msg.wParam, msg.lParam);
    return true;
  }
  switch (msg.message) {
    case BTN_OK:
    case BTN_ZURUECK:
    case BTN_ABBRECHEN:
      ShowWindow(false);
      PostToWindow(parentWidget(), UM_AWS_LIST_DONE, UM_AWS_LIST_DONE, 0);
      return true;
    case UM_SUBDLG_CLOSED:
      CloseDetail();
      UpdateEntries();
      if (gpMenu != nullptr) gpMenu->Select(-2);
      return true;
    default:
      break;
  }
  if (msg.message >= kFirstRow && msg.message < kFirstRow + m_nShown && msg.wParam == 1) {
    OpenDetail(msg.message);
    return true;
  }
  // The links stay visible beneath an open detail, so they get mouse messages just while there is
  // none.
  if (::IsMouseMessage(msg.message) && m_pDetail == nullptr) {
    for (auto& link : m_Link)
      if (link.isVisible() && link.PreTranslateMessage(msg)) return true;
  }
  return CPageDialog::PreTranslateMessage(msg);
}

void DlgAwsEinstellen::OnShowWindow(bool show) {
  if (!m_bInit) OnInitDialog();
  if (!show) {
    CloseDetail();
    gPageRelayout[PAGE_ANRUFWEITERSCHALTUNG - PAGE_FIRST] = 1;
    if (gpBtnAwsAendern != nullptr) gpBtnAwsAendern->Show(false);
    if (gpBtnOk != nullptr) gpBtnOk->Show(false);
    return;
  }
  const QString path = res::String(InPbx() ? 21016 : 21017);
  // section picks the second part between slashes: "b" of "a/b/c".
  m_Heading.SetWindowText(res::String(21018).replace("%s", path.section('/', 1, 1)));
  m_SubHeading.SetWindowText(res::StringLine(20185, 0));
  for (unsigned i = 0; i < m_nShown; ++i) m_Link[i].SetText(GetRowLabel(static_cast<int>(i)));
  UpdateEntries();
  update();
}

void DlgAwsEinstellen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(GetClientRect(), look::Background());
  if (m_pDetail == nullptr) gDesign.DrawPagePanel(p, static_cast<int>(m_nShown) + 3);
}

}  // namespace pages
