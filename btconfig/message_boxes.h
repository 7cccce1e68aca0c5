// The five message-box functions of R7. Every message goes through one
// replaceable MessageBoxShower: the program shows Qt message boxes owned by
// the main window, tests answer from a script.
//
// UI thread only.
#pragma once

#include <QString>

class QWidget;

namespace r7 {

enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };
enum class BoxIcon { Exclamation, Question, Information };

class MessageBoxShower {
 public:
  virtual ~MessageBoxShower() = default;
  // `yesNo`: Yes and No buttons, else OK. Returns IDOK, IDYES or IDNO.
  virtual int Show(QWidget* owner, BoxIcon icon, bool yesNo, const QString& text, unsigned helpId) = 0;
};

// Installs `shower` (not owned; nullptr: the Qt message boxes).
void SetMessageBoxShower(MessageBoxShower* shower);
// The owner of every box (the property sheet while it runs).
void SetMessageBoxOwner(QWidget* owner);

int ShowErrorBox(unsigned id);
int ShowErrorBoxFmt(unsigned id, const QString& arg1, const QString& arg2);
int AskYesNoBox(unsigned id);
int ShowInfoBox(unsigned id);
int ShowInfoBoxFmt(unsigned id, const QString& arg1, const QString& arg2);

}  // namespace r7
