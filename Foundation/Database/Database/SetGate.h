// The gate of a file set: keeps every other process out of a set while one
// process replaces its files and opens them again.
//
// A reorganisation writes a new set beside the old one, closes the old set,
// renames the new files over the old ones and opens the set again. Between
// the close and the open the set's own locks (the share modes of its files)
// are not held, and another process could open the old files (so that they
// cannot be renamed) or the new ones (so that the reopen fails): a rebuild
// that committed would then be reported as failed. The gate closes that
// gap: the rebuild holds the gate shut (CT_Shut) from before it closes the
// set until it holds the set again, and every open of a set's data file for
// a lock passes the gate first (CT_Pass); a gate that is shut fails the
// open with a sharing violation (32), which the lock's own waiting retries.
//
// The gate is the file "<folder>/<base>.gate" (base in ASCII lower case,
// so every spelling of a set's name meets the same gate), locked with
// flock(2): shut is an exclusive lock, a pass a shared lock held only while
// the data file is being opened. The rebuild makes the file, and removes it
// once it holds the set again; a gate file that nobody holds locks nothing,
// so one left by a killed process is harmless, and the next pass that can
// lock it alone removes it (docs/formats/set-gate.md). Without a gate file,
// or where it cannot be opened (a read-only folder, where no rebuild can
// run), every pass goes through.
//
// Within one process: a process that has shut a gate passes it itself
// (its own reopen must), tracked by a process-wide table of shut gates; a
// gate is shut once at a time (a rebuild does not nest).
//
// Errors: the sticky error of CT_ErrorManager; a pass that meets a shut
// gate sets 32 with the data file's path. Cost: a pass is an open, a
// non-blocking flock and a close (a few microseconds). Thread-safety: the
// table of shut gates is guarded; a gate object belongs to one thread.
#pragma once

#include "Foundation/Database/DatabaseDLLMain.h"

#include <string>

class QLX_DATABASE_API CT_SetGate
{
public:
  // How long CT_Shut waits for passes under way, and how often it looks,
  // on the process clock.
  static constexpr unsigned sn_ShutWaitMs = 5000;
  static constexpr unsigned sn_ShutStepMs = 2;

  // The gate's path for a file of the set (any extension, UTF-8).
  static std::string so_GatePath(const std::string& o_SetFile);
  // Whether this process holds the gate of the set shut.
  static bool sb_IsShutHere(const std::string& o_SetFile);

  // Passing the gate for one open of the set's data file (UTF-8 path):
  // b_IsOpen() is false, with 32 pending, while another process holds the
  // gate shut. Holds the pass until destroyed.
  class QLX_DATABASE_API CT_Pass
  {
  public:
    explicit CT_Pass(const std::string& o_DataFile);
    ~CT_Pass();
    CT_Pass(const CT_Pass&) = delete;
    CT_Pass& operator=(const CT_Pass&) = delete;
    bool b_IsOpen() const { return m_b_Open; }

  private:
    int m_h_Gate = -1;
    bool m_b_Open = true;
  };

  // Holding the gate shut, from construction (which waits up to
  // sn_ShutWaitMs for passes under way) to destruction (which removes the
  // gate file). b_IsShut() is false when the gate could not be made or
  // shut; the caller then goes on unguarded, as before there were gates.
  class QLX_DATABASE_API CT_Shut
  {
  public:
    explicit CT_Shut(const std::string& o_SetFile);
    ~CT_Shut();
    CT_Shut(const CT_Shut&) = delete;
    CT_Shut& operator=(const CT_Shut&) = delete;
    bool b_IsShut() const { return m_h_Gate >= 0; }

  private:
    std::string m_o_Path;
    int m_h_Gate = -1;
  };
};
