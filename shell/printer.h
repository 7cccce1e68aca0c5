// The printouts' page on a real printer or a PDF file: 0.1 mm units with y
// growing upwards from the top of the printable area, mapped onto the
// printer's own resolution; Arial is Liberation Sans. And the print dialog
// (through IDialogs) that chooses the printer.
//
// A CPrinterDc is used on one thread at a time (the one that prints); the
// dialog runs on the UI thread (RunPrintDialog takes it there).
#pragma once

#include <QPainter>
#include <QString>
#include <memory>

#include "configdata/print_dc.h"

class QPrinter;
class QWidget;

namespace shell {

class CPrinterDc final : public IPrintDc {
 public:
  explicit CPrinterDc(std::unique_ptr<QPrinter> printer);
  ~CPrinterDc() override;
  CPrinterDc(const CPrinterDc&) = delete;
  CPrinterDc& operator=(const CPrinterDc&) = delete;

  // The printer is ready for a job: it has a printable area and a resolution.
  bool CanAttach() const;

  bool StartDoc(const std::string& name) override;
  bool EndDoc() override;
  void AbortDoc() override;
  bool StartPage() override;
  bool EndPage() override;
  int PageWidth() override;
  int PageHeight() override;
  int TextHeight(const PrintFont& font, std::string_view text) override;
  int TextWidth(const PrintFont& font, std::string_view text) override;
  void Text(int x, int top, const PrintFont& font, Align align, std::string_view text) override;
  void Rule(int x1, int x2, int y) override;

  // The font a PrintFont stands for on this printer.
  QFont Font(const PrintFont& font) const;

 private:
  double ToDevice(int units) const { return units * dpi_ / 254.0; }
  int ToUnits(double pixels) const;
  // The share of its width a font's text takes (only narrowing is done).
  static double Stretch(const PrintFont& font);
  // A PDF file ends with its trailer; one cut short was not written whole.
  bool PdfComplete() const;

  std::unique_ptr<QPrinter> printer_;
  QPainter painter_;
  double dpi_ = 0;
  bool in_doc_ = false;
  bool first_page_ = false;  // the page the job began with is not used yet
};

// The print dialog with the flags the printouts use and the printer it
// chooses. Choose runs the dialog through IDialogs.
class CPrintTarget final : public IPrintTarget {
 public:
  static constexpr unsigned kFlags = 0x14000C;  // no selection, no page numbers, copies by the printer

  explicit CPrintTarget(QWidget* owner = nullptr) : owner_(owner) {}
  Choice Choose(const std::string& name, std::unique_ptr<IPrintDc>& dc) override;

 private:
  QWidget* owner_;
};

}  // namespace shell
