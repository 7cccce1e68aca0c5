// The shell around the pages under test: the main-dialog stand-in of the
// widget tests with menu, container, bar and info panel, the container's
// slots filled by this folder's factory (test pages elsewhere), and a fresh
// configuration document behind gpSettings.
#pragma once

#include <configdata/config_settings.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <string>

#include "pages/pages_i.h"
#include "tests/shell/widgets_fixture.h"

namespace pages::testing {

using shell::testing::MainStandIn;
using shell::testing::Pump;
using shell::testing::TestPage;
using shell::testing::Trace;

// Assignment slot values: MSN k rings the port, or is its outgoing MSN only.
constexpr int8_t Ring(int k) {
  return static_cast<int8_t>(k + 1);
}
constexpr int8_t Out(int k) {
  return static_cast<int8_t>(~k);
}

class PagesFixture : public ::testing::Test {
 protected:
  PagesFixture() : scoped_(timers_) {
    gpSettings = &settings_;
    gLayout.Init(96);
    gGuiResources.Load();
    gbHoverTimerActive = false;
    gbHoverHelpShown = false;
    QCursor::setPos(QPoint(5000, 5000));
    main_.MoveWindow(gDesign.m_rcClient);
    menu_ = new shell::Menu(&main_);
    menu_->MoveWindow(gDesign.m_rcMenu);
    container_ = new shell::Eingabe(&main_);
    container_->MoveWindow(gDesign.m_rcPage);
    bar_ = new shell::Steuerung(&main_);
    bar_->MoveWindow(gDesign.m_rcBar);
    info_ = new shell::InfoFenster(&main_);
    info_->MoveWindow(gDesign.m_rcInfo);
    main_.container = container_;
    main_.menu = menu_;
    main_.bar = bar_;
    main_.info = info_;
    menu_->Create();
    container_->SetPageFactory(PagesIFactory([this](int slot, shell::Eingabe& c) -> QWidget* {
      return new TestPage(&c, static_cast<int>(PAGE_FIRST) + slot, &page_trace_);
    }));
    container_->CreatePages();
    bar_->Create();
    main_.show();
    Pump();
    main_.trace.clear();
  }
  ~PagesFixture() override {
    QCursor::setPos(QPoint(5000, 5000));
    gpSettings = nullptr;
  }

  QWidget* PageWidget(unsigned id) { return container_->GetPage(static_cast<int>(id - PAGE_FIRST)); }
  template <class T>
  T* Page(unsigned id) {
    return dynamic_cast<T*>(PageWidget(id));
  }
  void Show(unsigned id) {
    container_->ShowPage(static_cast<int>(id));
    Pump();
    main_.trace.clear();
  }
  // A bar message as the bar sends it (wParam 1), through the main dialog.
  void Bar(unsigned message) {
    shell::PostToWindow(&main_, message, 1, 0);
    Pump();
  }
  template <class T>
  T* Find(QWidget* page, int id) {
    return page->findChild<T*>(QString::number(id));
  }
  bool Posted(const std::string& line) const {
    return std::find(main_.trace.begin(), main_.trace.end(), line) != main_.trace.end();
  }
  // The page rendered as the user sees it, for looking at.
  void Render(QWidget* page, const std::string& name) {
    QImage img(page->size(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    page->render(&p);
    p.end();
    const char* dir = std::getenv("PAGES_RENDER_DIR");
    if (dir != nullptr) img.save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
  }

  CConfigSettings settings_;
  shell::ManualTimerService timers_;
  shell::ScopedTimerService scoped_;
  MainStandIn main_;
  shell::Menu* menu_;
  shell::Eingabe* container_;
  shell::Steuerung* bar_;
  shell::InfoFenster* info_;
  Trace page_trace_;
};

}  // namespace pages::testing
