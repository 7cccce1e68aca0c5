// CDlgKennwort: changes the access point's password in two exchanges (check
// the old one, then set the new one). The fields never echo; the password
// is kept only until it is sent, then overwritten; it goes into no notice,
// log or trace. A second OK while an answer is awaited is ignored.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <string>

namespace r7 {

class CApWizard;

// Takes typed letters and digits (as the C library classifies them under
// the current locale) and the editing control characters; drops the rest
// with a beep. Pasted text is not filtered.
class CAlnumEdit : public QLineEdit {
 public:
  explicit CAlnumEdit(QWidget* parent = nullptr);
  static bool Accepts(char32_t c);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class CDlgKennwort : public QDialog {
 public:
  CDlgKennwort(QWidget* parent, CApWizard* sheet);
  ~CDlgKennwort() override;

  void OnOldPasswordWrong();
  void OnOldPasswordOk();
  void OnNewPasswordRejected();
  void OnPasswordChanged();
  // 0 waiting for input, 1 old password sent, 2 new password sent.
  int State() const { return m_nState; }

 private:
  void OnOK();
  void ReadControls();
  void WipePasswords();
  static void SelectAndFocus(QLineEdit* edit);

  CAlnumEdit* m_pOld;
  CAlnumEdit* m_pRepeat;
  CAlnumEdit* m_pNew;
  std::string m_strOldPassword, m_strNewPassword, m_strRepeatPassword;
  CApWizard* m_pSheet;
  int m_nState = 0;
};

}  // namespace r7
