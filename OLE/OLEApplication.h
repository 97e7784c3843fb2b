// CT_LV_OLEApplication: the automation application object "Quelix.Application"
// and what the automation objects ask of the main frame.
//
// Clients either create the object through the ProgID, which starts a
// program of their own ("quelix /Automation", single-use class factory,
// OLEStartup.h), or attach to the interactive program's object, which it
// registers as the active object of the class. Members, dispatch ids in
// table order (1-based):
//    1 PinOnTop           get/put BOOL   the setting PinOnTop; a put stores
//                                        it and makes the main window
//                                        topmost or not
//    2 TranslationMemory  get/put object get: a new TM object with the
//                                        application's client kind; put:
//                                        accepted, nothing changes
//    3 EnableInteraction  get/put BOOL   the settings' interaction flag; a
//                                        put that differs from the menu
//                                        bar's state toggles the menu bar
//    4 CopySource         get/put BOOL   the setting CopySource
//    5 Quit               method         disconnects every client of the
//                                        object, then posts WM_CLOSE to the
//                                        main window (closing may be refused)
//    6 Clear              method         the command server's Clear
//    7 RegisterClient     method (I4)    57: client kind 7, 714205: kind 8,
//                                        other codes change nothing
//    8 OpenLastTM         method         opens the first TM of the history
//    9 Build              get I4         78
//   10 Version            get BSTR       "2.2.4.78"
//   11 VersionEx          get BSTR       as Version
//   12 VersionStatus      get BOOL       TRUE
// A get-only entry may also be invoked as a method without arguments. The
// application's members raise nothing: errors of OpenLastTM and Clear are
// reported by the frame and the command server.
//
// The client kind (6 "OLE", 7 "Sylvaro", 8 "Pelmora") is given to every TM
// object made afterwards; objects made before keep theirs.
//
// Lifetime: created with one reference. Started by automation, the object
// takes the app lock (AfxOleLockApp) at construction and gives it back at
// destruction, so the program ends after the client's last release. The
// last release runs the frame's cleanup hook, then deletes the object. The
// active-object table holds a reference of its own: the interactive
// program revokes the registration (v_RevokeActive) before its last
// release.
//
// The frame's procedures reach the objects through st_LV_OLEFrame: the
// main frame hands its command object over with sv_SetCommands (Open and
// Close TM); the application sets the hooks the commands do not carry
// (open the last TM, cleanup). A hook left empty does nothing. The batch
// methods run the tools' dialogs on the job file unless a test sets its
// own runner.
//
// GUI thread only: calls arrive through the message loop.
#pragma once

#include "Platform/Automation/AutoObject.h"
#include "Platform/Automation/ClassRegistry.h"

#include <array>
#include <functional>

class CT_JobFile;
class CT_LV_FrameCommands;
class CT_String;

// The batch tools the TM object runs from job files.
enum class et_LV_BatchTool : unsigned
{
  es_Analyze = 0,
  es_Cleanup = 1,
  es_Translate = 2,
  es_TrademarkCheck = 3,
};

struct st_LV_OLEFrame
{
  // Opens the TM at the path with the password and mode (null: none) for
  // an automation client; true when it is the open main TM. The user id is
  // already in the settings.
  std::function<bool(const CT_String* pcco_Path, const CT_String* pcco_Password, const CT_String* pcco_Mode)> pf_OpenTM;
  // The Close TM command.
  std::function<void()> pf_CloseTM;
  // Opens the most recent TM of the history (nothing when it is empty).
  std::function<void()> pf_OpenLastTM;
  // The main frame's cleanup (settings saved, components deleted).
  std::function<void()> pf_Cleanup;
  // Instead of the tool's dialog (tests): runs the tool on the job file;
  // its result (0 when the job file was invalid or a step failed, the error
  // pending).
  std::array<std::function<intptr_t(const CT_JobFile& ro_JobFile)>, 4> apf_RunTool;
};

class CT_LV_OLEApplication final : public CT_AutoObject
{
public:
  // {2E8F67D1-72EF-11D1-8F6F-00A0C9101CA1}
  static constexpr CLSID sco_Clsid{0x2E8F67D1, 0x72EF, 0x11D1, {0x8F, 0x6F, 0x00, 0xA0, 0xC9, 0x10, 0x1C, 0xA1}};
  static constexpr const char16_t* sqcuz_ProgID = u"Quelix.Application";
  // The dispatch interfaces of the four objects.
  static constexpr IID sco_ApplicationIID{0x2E8F67D0, 0x72EF, 0x11D1, {0x8F, 0x6F, 0x00, 0xA0, 0xC9, 0x10, 0x1C, 0xA1}};
  static constexpr IID sco_TranslationMemoryIID{
    0x2E8F67D2, 0x72EF, 0x11D1, {0x8F, 0x6F, 0x00, 0xA0, 0xC9, 0x10, 0x1C, 0xA1}};
  static constexpr IID sco_TranslationUnitIID{
    0x2E8F67D4, 0x72EF, 0x11D1, {0x8F, 0x6F, 0x00, 0xA0, 0xC9, 0x10, 0x1C, 0xA1}};
  static constexpr IID sco_TermIID{0x2E8F67D6, 0x72EF, 0x11D1, {0x8F, 0x6F, 0x00, 0xA0, 0xC9, 0x10, 0x1C, 0xA1}};

  // Client kinds and the codes RegisterClient takes.
  static constexpr int si_ClientOLE = 6, si_ClientSylvaro = 7, si_ClientPelmora = 8;
  static constexpr int32_t si_CodeSylvaro = 57, si_CodePelmora = 714205;
  static constexpr int32_t si_Build = 78;

  // Client kind 6, not registered; b_StartedForAutomation takes the app lock.
  explicit CT_LV_OLEApplication(bool b_StartedForAutomation);

  // Registers the object as the active object of the class (a strong
  // registration). False with the HRESULT ignored when it fails.
  bool b_RegisterActive();
  // Revokes that registration (the table's reference goes with it); a
  // failure shows the message box "Error revoking active object". Nothing
  // when the object is not registered. The application's end calls it
  // before it releases the object, which the table would keep alive.
  void v_RevokeActive();
  uint32_t n_GetRegistration() const { return m_n_Registration; }
  int i_GetClientKind() const { return m_i_ClientKind; }

  // The frame's procedures (see above).
  static st_LV_OLEFrame& sro_GetFrame();
  // Open and Close TM through the main frame's commands (null: none).
  static void sv_SetCommands(CT_LV_FrameCommands* pco_Commands);

private:
  ~CT_LV_OLEApplication() override;
  void vv_OnFinalRelease() override;

  static HRESULT shr_PinOnTop(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_TranslationMemory(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_EnableInteraction(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_CopySource(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_Quit(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_Clear(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_RegisterClient(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_OpenLastTM(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_Version(CT_AutoObject& o_Self, st_AutoCall& o_Call);

  static const st_Member sao_Members[];

  bool m_b_PinOnTop = false;      // the last put, for a program without settings
  uint32_t m_n_Registration = 0;  // active-object cookie, 0 when not registered
  int m_i_ClientKind = si_ClientOLE;
  bool m_b_Locked = false;  // holds the app lock
};
