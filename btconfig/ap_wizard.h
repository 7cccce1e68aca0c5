// CApWizard, R7's main window: a dialog with the four pages in a tab widget
// and the buttons OK, Abbrechen, Übernehmen and Hilfe. It owns the
// access-point object and is its notify window: every library message
// arrives here on the UI thread, becomes an update code and goes to the
// active page only.
//
// PostMessage may be called from any thread; SendMessage from another
// thread is a blocking queued call that returns 0 without waiting once the
// sheet closes, so a library thread never hangs the close sequence. All
// else: UI thread only.
#pragma once

#include <QDialog>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "btconfig/ap_data.h"
#include "btconfig/wizard_accesspoint.h"

class QTabWidget;
class QPushButton;

namespace r7 {

class CApPage;
class CBtConfigApp;
class CErrTextLib;

// Update codes for the pages.
enum UpdateCode : WPARAM {
  kUpdateSupplServices = 1,
  kUpdateDeviceInfo = 2,
  kUpdateAddressTable = 3,
  kUpdateGlobalSettings = 4,
  kUpdateCheckPin = 5,
  kUpdateSetPin = 6,
  kUpdateStatistics = 7,
};

enum : unsigned {
  ID_CLIENT_DELETE = 32771,
  ID_SHOW_CLIENTS = 32772,
  ID_WIZARD_CONNECT = 32773,
  ID_HELP = 57670
};

// The id of "CApWizard::UpdatePage".
unsigned UpdatePageMessage();

class CApWizard : public QDialog, public CIsdnNotifyWindow {
 public:
  CApWizard(unsigned captionId, QWidget* parent, int startPage, CBtConfigApp& app, CErrTextLib& errText,
            CapiBinding& binding = LibCapi20());
  ~CApWizard() override;

  void PostMessage(unsigned message, WPARAM wParam, LPARAM lParam) override;
  LRESULT SendMessage(unsigned message, WPARAM wParam, LPARAM lParam) override;

  void UpdatePage(WPARAM code, LPARAM value);
  WORD RequestAddressTable();
  WORD SendGlobalSettings();
  WORD SendDeviceName();

  CApPage* ActivePage() const;
  CApPage* Page(int index) const;
  int PageCount() const;
  bool SetActivePage(int index);
  CBtConfigApp& App() const { return m_App; }
  QTabWidget* Tabs() const { return m_pTabs; }
  // Called by a page when its modified flag changes (enables Übernehmen).
  void PageModifiedChanged();
  // OK and Übernehmen: every created page's OnApply.
  bool ApplyPages();
  // The result given to done, -1 while the sheet runs.
  int Result() const { return m_nResult; }
  // Runs the close sequence, then ends the dialog.
  void done(int result) override;

  CAccessPointData m_ApData;
  std::unique_ptr<CWizardAccesspoint> m_pAccessPoint;
  DWORD m_dwSupplServices = 0;

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct SentCall;

  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam);
  bool Connect();
  void OnIsdnError(LPARAM lParam);
  void OnBtError(LPARAM lParam);
  void OnBtInfo(LPARAM lParam);
  void OnSupplServConf(LPARAM lParam);
  void CloseSequence();
  void OnHelp();

  CBtConfigApp& m_App;
  CErrTextLib& m_ErrText;
  CapiBinding& m_Binding;
  QTabWidget* m_pTabs = nullptr;
  QPushButton* m_pApply = nullptr;
  int m_nStartPage;
  bool m_bShown = false;
  int m_nResult = -1;
  std::mutex m_SendMutex;
  std::condition_variable m_SendCv;
  bool m_bClosing = false;  // guarded by m_SendMutex
  int m_nSendWaiters = 0;   // guarded by m_SendMutex
};

}  // namespace r7
