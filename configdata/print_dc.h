// A printer page as the printouts of the configuration data draw on it, in
// units of 0.1 mm with y growing upwards from the page's top edge (0 at the
// top, negative downwards). The user interface maps it onto a real printer or
// a PDF; tests record what is drawn. Used on the thread that prints.
#pragma once

#include <string>
#include <string_view>

class IPrintDc {
 public:
  enum class Align { kLeft, kRight };

  virtual ~IPrintDc() = default;

  virtual bool StartDoc(const std::string& name) = 0;
  virtual bool EndDoc() = 0;
  virtual bool StartPage() = 0;
  virtual bool EndPage() = 0;
  // Printable size in 0.1 mm.
  virtual int PageWidth() = 0;
  virtual int PageHeight() = 0;
  // Height of `text` in the given size of the printout font (Arial).
  virtual int TextHeight(int points, std::string_view text) = 0;
  // Draws `text` with its top edge at `top`; with kRight `x` is its right edge.
  virtual void Text(int x, int top, int points, Align align, std::string_view text) = 0;
  // A horizontal rule at `y` from `x1` to `x2`.
  virtual void Rule(int x1, int x2, int y) = 0;
};
