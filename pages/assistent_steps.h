// The steps of the set-up wizard (assistent.h): AssistentEinstieg
// (welcome), AssistentMsn (the ten MSNs of the ISDN connection),
// AssistentFax (the MSNs that ring a Telefax port), AssistentFertig (the
// closing step) and AssistentEndgeraet (the port page's terminal step in
// wizard mode, whose Enter and Escape move the wizard on or back).
//
// Each is a modeless child of the wizard, hidden until the wizard shows it,
// and posts its navigation requests to the wizard. UI thread only.
#pragma once

#include <array>
#include <vector>

#include "pages/anschluss_sub.h"
#include "pages/heading_static.h"
#include "shell/k_controls.h"
#include "shell/k_static.h"
#include "shell/page_dialog.h"

class CMsnTable;

namespace pages {

// A text of a step whose line breaks are its own: each of its lines is drawn
// on a line, narrowed a little where it runs wider than the text's place,
// and wrapped only where even that is not enough.
class LinesStatic : public shell::KStatic {
 public:
  using KStatic::KStatic;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

// Heading, title and the page panel of a step.
class AssistentStep : public shell::CPageDialog {
 public:
  static constexpr int kHeadingId = 1006;
  static constexpr int kTitleId = 1150;

  AssistentStep(QWidget* parent, int template_id, const QString& heading, const QString& title);
  shell::KStatic& Heading() { return m_Heading; }
  shell::KStatic& Title() { return m_Title; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  // Posts to the wizard.
  void PostToWizard(unsigned message, shell::WPARAM wParam = 0, shell::LPARAM lParam = 0);

  HeadingStatic m_Heading;
  shell::KStatic m_Title;
  // The page panel of so many rows, or (with lines) one framed panel down
  // to m_nPanelBottom with white lines at those heights.
  int m_nPanelRows = 8;
  int m_nPanelBottom = 0;
  std::vector<int> m_Lines;
};

class AssistentEinstieg : public AssistentStep {
 public:
  static constexpr int kTemplateId = 247;
  static constexpr int kFirstTextId = 1104;
  static constexpr int kSecondTextId = 1105;

  explicit AssistentEinstieg(QWidget* parent);
  void OnShowWindow(bool show) override;

 private:
  LinesStatic m_Text1;
  LinesStatic m_Text2;
};

class AssistentMsn : public AssistentStep {
 public:
  static constexpr int kTemplateId = 241;
  static constexpr int kFirstLabelId = 1104;
  static constexpr int kFirstEditId = 1030;
  static constexpr int kMsnChars = 20;

  explicit AssistentMsn(QWidget* parent);
  shell::KEdit& Edit(int k) { return m_Edit[static_cast<std::size_t>(k)]; }
  // 0 not shown since creation, 1 loaded, 2 reload at the next paint.
  int LoadState() const { return m_nLoadState; }

  bool PreTranslateMessage(const shell::Msg& msg) override;
  void OnShowWindow(bool show) override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void Load();
  void Store();

  std::array<shell::KStatic, 10> m_Label;
  std::array<shell::KEdit, 10> m_Edit;
  int m_nLoadState = 0;
  // Between the step's show and hide (Qt may paint before the show is told).
  bool m_bShown = false;
};

class AssistentFax : public AssistentStep {
 public:
  static constexpr int kTemplateId = 249;
  static constexpr int kFirstBoxId = 1040;
  static constexpr int kQuestionId = 1114;
  // The first slot the fax MSNs take; slots 0 and 1 keep the port's own.
  static constexpr int kFirstSlot = 2;

  AssistentFax(QWidget* parent, int port);
  int Port() const { return m_nPort; }
  shell::KCheckButton& Box(int k) { return m_Box[static_cast<std::size_t>(k)]; }
  bool IsRowShown(int k) const { return m_RowMark[static_cast<std::size_t>(k)] == 1; }

  bool PreTranslateMessage(const shell::Msg& msg) override;
  void OnShowWindow(bool show) override;

 private:
  void Load();
  void Store();

  int m_nPort;
  MsnBoxes m_Box;
  std::array<unsigned char, 10> m_RowMark{};
  LinesStatic m_Question;
};

class AssistentFertig : public AssistentStep {
 public:
  static constexpr int kTemplateId = 250;
  static constexpr int kTextId = 1104;

  explicit AssistentFertig(QWidget* parent);
  void OnShowWindow(bool show) override;

 private:
  LinesStatic m_Text;
};

class AssistentEndgeraet : public DlgEndgeraetU {
 public:
  AssistentEndgeraet(QWidget* parent, int port, int step, int total);
  bool PreTranslateMessage(const shell::Msg& msg) override;
  void OnOK() override;
  void OnCancel() override;
};

// The fax store of port `port`: the ticked MSNs ring the port, the MSNs
// shown but unticked no longer do. Newly ticked MSNs take the free slots
// from slot 2 up (never beyond the port's ten); an MSN that rings already
// keeps its slot. With nothing ticked the assignment stays as it was.
// Returns whether anything was ticked.
bool StoreFaxAssignment(CMsnTable& table, int port, const std::array<bool, 10>& shown,
                        const std::array<bool, 10>& ticked);

}  // namespace pages
