#include "shell/praxel_pages.h"

#include <QPainter>

#include "resources/resources.h"
#include "shell/design.h"
#include "shell/gui_resources.h"
#include "shell/shell_ids.h"

namespace shell {
namespace {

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
  // The range 1029 to 1061 also takes in 1044 and the requests 1046 to 1048. Returning true stops
  // the walk, so no parent is offered them either. BTN_BEENDEN (1062) lies just outside and takes
  // the base class's path.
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
  // Menu strings double the ampersand to show one; painted text needs it single, so "A && B"
  // becomes "A & B".
  title.replace(QStringLiteral("&&"), QStringLiteral("&"));
  dc.drawText(panel.adjusted(12, 10, -12, -40), Qt::AlignLeft | Qt::AlignVCenter, title);
  dc.setFont(gGuiResources.m_Fonts[1]);
  dc.drawText(panel.adjusted(12, 40, -12, -10), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
              QStringLiteral("Diese Seite folgt in einer späteren Version."));
}

Eingabe::PageFactory PraxelPageFactory() {
  return [](int slot, Eingabe& container) -> QWidget* {
    const int id = static_cast<int>(PAGE_FIRST) + slot;
    // Slot 14 is page 1043, which has no menu string in the page table, hence the fixed title.
    // Slot 1 gives page 1030 with string 10001.
    if (slot == kSlotRemote) return new PlaceholderPage(&container, id, QStringLiteral("Fernkonfiguration"));
    return new PlaceholderPage(&container, id, FirstLine(kMenuTextFirst + static_cast<unsigned>(slot)));
  };
}

}  // namespace shell
