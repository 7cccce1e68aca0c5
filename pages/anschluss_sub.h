// The sub-dialogs of the port page, each editing one setting of port p:
// AnschlussBezeichnung (name), AnschlussMsnEingang (the MSNs that ring the
// port), AnschlussMsnAbgang (outgoing MSN and number suppression),
// AnschlussOption (one of eight two-way options) and DlgEndgeraetU (the
// terminal type, also a step of the set-up wizard).
//
// Each loads on show with the bar in view mode, switches it to edit mode at
// the first change, stores on "OK" and marks the document modified, leaves
// without storing on "Zurück"/"Abbrechen", and reports its close to the port
// page by posting (1032 + p, 1054 or 1056, 0). UI thread only.
#pragma once

#include <QTimeEdit>
#include <array>

#include "shell/k_controls.h"
#include "shell/k_static.h"
#include "shell/page_dialog.h"

class QButtonGroup;

namespace pages {

class CPortSubDialog : public shell::CPageDialog {
 public:
  CPortSubDialog(QWidget* parent, int template_id, int port);

  int Port() const { return m_nPort; }
  bool IsEdited() const { return m_bEdited; }

  void OnShowWindow(bool show) override;
  bool PreTranslateMessage(const shell::Msg& msg) override;

 protected:
  virtual void Load() = 0;
  virtual void Store() = 0;
  // The info panel text while shown (posted as a help request); 0: none.
  virtual int PageText() const = 0;
  // Hover help of the dialog's own controls; true when one took the mouse.
  virtual bool OfferMouse(const shell::Msg&) { return false; }
  // The close notice: 1056 by default; after a store some report 1054.
  virtual unsigned StoredNotice() const { return BTN_ZURUECK; }

  // A change by the user: the bar goes to edit mode (once per showing).
  void NoteChange();
  // "Interner Anschluss / Anschluss <p+1> / <title>".
  QString Heading(const QString& title) const;
  void PlaceTitles(const QString& heading, const QString& title);
  void Report(unsigned notice);
  void paintEvent(QPaintEvent* e) override;

  int m_nPort;
  bool m_bShown = false;
  bool m_bEdited = false;
  bool m_bLoading = false;
  // One line each: the wizard's question runs wider than its place.
  shell::KHeadingStatic m_Heading;
  shell::KHeadingStatic m_Title;
  int m_nPanelRows = 3;
};

class AnschlussBezeichnung : public CPortSubDialog {
 public:
  static constexpr int kTemplateId = 204;
  static constexpr int kNameId = 1020;
  AnschlussBezeichnung(QWidget* parent, int port);
  shell::KEdit& Name() { return m_Name; }

 protected:
  void Load() override;
  void Store() override;
  int PageText() const override { return 20174; }

 private:
  shell::KEdit m_Name;
};

// The incoming-MSN boxes, one a row, of the port page and the wizard's fax
// step. Placing gives the boxes ids from `first_id` on lines from
// `first_line` on; loading fills them from the document's MSN table: rows
// above the highest MSN set are hidden (mark 255), the others show their MSN,
// ticked where it rings `port` (mark 1). Returns the rows shown.
using MsnBoxes = std::array<shell::KCheckButton, 10>;
void PlaceMsnBoxes(QWidget* parent, MsnBoxes& boxes, int first_id, int first_line);
int LoadMsnBoxes(MsnBoxes& boxes, std::array<unsigned char, 10>& marks, int port);

class AnschlussMsnEingang : public CPortSubDialog {
 public:
  static constexpr int kTemplateId = 200;
  static constexpr int kFirstBoxId = 1040;
  AnschlussMsnEingang(QWidget* parent, int port);
  shell::KCheckButton& Box(int k) { return m_Box[static_cast<std::size_t>(k)]; }

 protected:
  void Load() override;
  void Store() override;
  int PageText() const override { return 20210; }
  void paintEvent(QPaintEvent* e) override;

 private:
  MsnBoxes m_Box;
  std::array<unsigned char, 10> m_RowMark{};
};

class AnschlussMsnAbgang : public CPortSubDialog {
 public:
  static constexpr int kTemplateId = 201;
  static constexpr int kComboId = 1169;
  static constexpr int kCaptionId = 1104;
  static constexpr int kSendId = 1162;
  static constexpr int kSuppressId = 1163;
  AnschlussMsnAbgang(QWidget* parent, int port);
  shell::KComboBox& Combo() { return m_Combo; }
  shell::KCheckButton& Suppress() { return m_Suppress; }

 protected:
  void Load() override;
  void Store() override;
  int PageText() const override { return 20211; }
  bool OfferMouse(const shell::Msg& msg) override;

 private:
  QString m_strAutomatisch;
  shell::KComboBox m_Combo;
  shell::KStatic m_Caption;
  shell::KCheckButton m_Send;
  shell::KCheckButton m_Suppress;
  int m_nRadio = 0;
};

class AnschlussOption : public CPortSubDialog {
 public:
  static constexpr int kTemplateId = 203;
  static constexpr int kFirstId = 1162;
  static constexpr int kSecondId = 1163;
  static constexpr int kStartId = 1166;
  static constexpr int kEndId = 1167;
  AnschlussOption(QWidget* parent, int port, int option);
  int Option() const { return m_nOption; }
  int RadioIndex() const { return m_nRadio; }
  shell::KCheckButton& First() { return m_First; }
  shell::KCheckButton& Second() { return m_Second; }
  QTimeEdit& Start() { return m_Start; }
  QTimeEdit& End() { return m_End; }

  void OnShowWindow(bool show) override;

 protected:
  void Load() override;
  void Store() override;
  int PageText() const override;
  bool OfferMouse(const shell::Msg& msg) override;

 private:
  void Choose(int index);

  int m_nOption;
  QTimeEdit m_Start;
  QTimeEdit m_End;
  shell::KCheckButton m_First;
  shell::KCheckButton m_Second;
  int m_nRadio = -1;
  shell::KStatic m_UhrBis;
  shell::KStatic m_Uhr;
};

class DlgEndgeraetU : public CPortSubDialog {
 public:
  static constexpr int kTemplateId = 248;
  static constexpr int kFirstLabelId = 1104;
  static constexpr int kFirstMainId = 1040;
  static constexpr int kFirstSecondId = 1050;
  DlgEndgeraetU(QWidget* parent, int port, bool wizard);
  shell::KCheckButton& Main(int type) { return m_Main[static_cast<std::size_t>(type)]; }
  shell::KCheckButton& Second(int type) { return m_Second[static_cast<std::size_t>(type)]; }
  bool PreTranslateMessage(const shell::Msg& msg) override;
  void OnShowWindow(bool show) override;
  // Sets the wizard's step texts (wizard mode): step number and total.
  void SetWizardStep(int step, int total);

 protected:
  void Load() override;
  void Store() override;
  int PageText() const override { return m_bTwoSockets ? 20219 : 20175; }
  unsigned StoredNotice() const override { return BTN_OK; }
  bool OfferMouse(const shell::Msg& msg) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  std::array<shell::KStatic, 7> m_Label;
  std::array<shell::KCheckButton, 7> m_Main;
  std::array<shell::KCheckButton, 7> m_Second;
  QButtonGroup* m_pMainGroup;
  QButtonGroup* m_pSecondGroup;
  bool m_bWizard;
  bool m_bTwoSockets;
  int m_nMain = 0;
  int m_nSecondType = 0;
};

}  // namespace pages
