// The command bar below the pages: ten flat buttons that post the bar
// messages 1054 to 1062 (wParam 1) to the main dialog, and the two bar modes
// of a page: viewing (SetViewMode) and editing (SetEditMode).
//
// Buttons that share a place are never shown together. UI thread;
// ShowButtons and the buttons' Enable, Disable and SetVisible may also be
// called from a worker (queued to the UI thread). The constructor sets
// gpSteuerung and the ten button pointers.
#pragma once

#include <QImage>

#include "shell/k_flat_button.h"

namespace shell {

class Steuerung : public CWnd {
 public:
  static constexpr int kControlId = 1002;

  explicit Steuerung(QWidget* parent = nullptr);
  ~Steuerung() override;

  // The ten buttons, hidden; all but "OK" and "AWS jetzt ändern" normal.
  void Create();
  // Hides "AWS jetzt ändern", "Optionen" and "Löschen", then shows or hides
  // "Assistent beenden", "OK & Weiter", "Zurück", the help icon, "OK",
  // "Abbrechen" and "Konfiguration beenden" by the seven flags.
  void ShowButtons(bool assistent_beenden, bool ok_weiter, bool zurueck, bool hilfe, bool ok, bool abbrechen,
                   bool beenden);
  void OnButton(const Msg& msg);
  void Relayout();
  // Moves "Abbrechen" 20 pixels to the left (or back to the right).
  void ShiftButton(bool left);

  bool PreTranslateMessage(const Msg& msg) override;
  LRESULT WindowProc(const Msg& msg) override;

  KFlatButton m_BtnOk;
  KFlatButton m_BtnAwsAendern;
  KFlatButton m_BtnZurueck;
  KFlatButton m_BtnAbbrechen;
  KFlatButton m_BtnOkWeiter;
  KFlatButton m_BtnHilfe;
  KFlatButton m_BtnAssistentBeenden;
  KFlatButton m_BtnBeenden;
  KFlatButton m_BtnOptionen;
  KFlatButton m_BtnLoeschen;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void moveEvent(QMoveEvent* e) override;

 private:
  QImage m_Background;
  QRect m_rcClient;
  QRect m_rcWindow;
};

}  // namespace shell

// The bar and its buttons, for the pages and the workers.
extern shell::Steuerung* gpSteuerung;
extern shell::KFlatButton* gpBtnOk;
extern shell::KFlatButton* gpBtnAwsAendern;
extern shell::KFlatButton* gpBtnZurueck;
extern shell::KFlatButton* gpBtnAbbrechen;
extern shell::KFlatButton* gpBtnOkWeiter;
extern shell::KFlatButton* gpBtnHilfe;
extern shell::KFlatButton* gpBtnAssistentBeenden;
extern shell::KFlatButton* gpBtnBeenden;
extern shell::KFlatButton* gpBtnOptionen;
extern shell::KFlatButton* gpBtnLoeschen;
// The bar's cached button rectangles are to be refreshed (set when the bar
// is shown, cleared by Relayout).
extern bool gbBarRelayout;

// Viewing: "OK" shown when show_ok > 0 (else hidden) and disabled, "Zurück"
// shown, "Abbrechen" and "Löschen" hidden; with 0 the menu also keeps only
// its selected entry (Menu::Select with -2).
void SetViewMode(int show_ok);
// Editing (at a page's first change): "OK" enabled, "Zurück" hidden,
// "Abbrechen" shown, the menu locked with -2.
void SetEditMode();
// True for the mouse messages, WM_MOUSEHOVER and WM_MOUSELEAVE.
bool IsMouseMessage(unsigned message);
