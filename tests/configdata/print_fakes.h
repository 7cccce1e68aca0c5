// A page that records what the printouts draw, and a print dialog answered
// from the test. Text heights: Arial 5 units a point, the page's own face its
// cell height, the initial font 49; widths 10 units a character (narrowed by
// the font's stretch).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "configdata/print_dc.h"

namespace printfakes {

class RecordingDc : public IPrintDc {
 public:
  struct Item {
    int page, x, top;
    PrintFont font;
    std::string text;
  };
  int width = 2000, height = 2870;
  bool fail_start_doc = false, fail_end_doc = false;
  int fail_start_page = 0;  // the page (from 1) whose start fails
  bool aborted = false, ended = false;
  int pages = 0;
  std::string doc;
  std::vector<Item> items;
  std::vector<std::pair<int, int>> rules;  // page, y

  // Fails starting the job, starting page `page` (from 1), or ending the job.
  RecordingDc& Failing(bool start_doc, int start_page, bool end_doc) {
    fail_start_doc = start_doc;
    fail_start_page = start_page;
    fail_end_doc = end_doc;
    return *this;
  }

  bool StartDoc(const std::string& name) override {
    doc = name;
    return !fail_start_doc;
  }
  bool EndDoc() override {
    ended = true;
    return !fail_end_doc;
  }
  void AbortDoc() override { aborted = true; }
  bool StartPage() override {
    if (pages + 1 == fail_start_page) return false;
    ++pages;
    return true;
  }
  bool EndPage() override { return true; }
  int PageWidth() override { return width; }
  int PageHeight() override { return height; }
  int TextHeight(const PrintFont& font, std::string_view) override {
    return font.points > 0 ? 5 * font.points : font.height > 0 ? font.height : 49;
  }
  int TextWidth(const PrintFont& font, std::string_view text) override {
    return 10 * static_cast<int>(text.size()) * font.stretch / 100;
  }
  void Text(int x, int top, const PrintFont& font, Align, std::string_view text) override {
    items.push_back({pages, x, top, font, std::string(text)});
  }
  void Rule(int, int, int y) override { rules.push_back({pages, y}); }

  // The items with this text, in drawing order.
  std::vector<Item> Find(const std::string& text) const {
    std::vector<Item> found;
    for (const auto& i : items)
      if (i.text == text) found.push_back(i);
    return found;
  }
  const Item* First(const std::string& text) const {
    for (const auto& i : items)
      if (i.text == text) return &i;
    return nullptr;
  }
};

// Answers the dialog with `choice`; with kPrinter the page is `dc` (kept by
// the test, handed over through a forwarding page).
class FakeTarget : public IPrintTarget {
 public:
  explicit FakeTarget(RecordingDc* dc, Choice choice = Choice::kPrinter) : dc_(dc), choice_(choice) {}
  Choice Choose(const std::string& name, std::unique_ptr<IPrintDc>& dc) override {
    names.push_back(name);
    if (choice_ == Choice::kPrinter) dc = std::make_unique<Forward>(dc_);
    return choice_;
  }
  std::vector<std::string> names;

 private:
  class Forward : public IPrintDc {
   public:
    explicit Forward(RecordingDc* to) : to_(to) {}
    bool StartDoc(const std::string& name) override { return to_->StartDoc(name); }
    bool EndDoc() override { return to_->EndDoc(); }
    void AbortDoc() override { to_->AbortDoc(); }
    bool StartPage() override { return to_->StartPage(); }
    bool EndPage() override { return to_->EndPage(); }
    int PageWidth() override { return to_->PageWidth(); }
    int PageHeight() override { return to_->PageHeight(); }
    int TextHeight(const PrintFont& f, std::string_view t) override { return to_->TextHeight(f, t); }
    int TextWidth(const PrintFont& f, std::string_view t) override { return to_->TextWidth(f, t); }
    void Text(int x, int top, const PrintFont& f, Align a, std::string_view t) override {
      to_->Text(x, top, f, a, t);
    }
    void Rule(int x1, int x2, int y) override { to_->Rule(x1, x2, y); }

   private:
    RecordingDc* to_;
  };

  RecordingDc* dc_;
  Choice choice_;
};

}  // namespace printfakes
