// CT_ReorganizeMarker: puts a rebuilt file set in place of a TM so that,
// whatever stops the rebuild (a kill, a full disk, a failed step), the TM's
// next open finds one whole set, the old or the new, and no file of the
// rebuild is left behind.
//
// A TM is the files "<base>.tmq", ".iix", ".mdf", ".mtf" and ".mwf" (those
// that exist), found case-blind. A rebuild writes a second set, the target,
// under another base name in the same folder (so every rename stays on one
// file system), then switches. The marker "<base>.reorg" beside the TM
// (docs/formats/reorganize-marker.md) says how far the rebuild came:
//
//   no marker  --sb_BeginBuild-->  building  --sb_Commit-->  switching
//       ^                              |                          |
//       +-------- sb_Abandon ----------+                          |
//       +-------------------------- sb_Switch --------------------+
//
//   building:  the target is being written; the TM's own files are
//              untouched. Recovery (or sb_Abandon) removes every file
//              "<target>.*" and then the marker: the old TM stays.
//   switching: the target is complete and on disk (its files and the folder
//              were synced before the marker was written). Recovery (or
//              sb_Switch) renames each target file over the TM's file of the
//              same extension (an atomic replace: never a moment without
//              one), removes TM files that the new set does not have, and
//              then the marker: the new TM.
// Both runs are idempotent: a stop inside them leaves the same marker, and
// the next run finishes what is left. The marker itself is written under
// "<base>.reorg.new", synced, renamed over "<base>.reorg", and the folder
// synced, so it is either the old state or the new, never a torn one.
//
// Other processes: a rebuild holds CT_Guard (an advisory lock on the TM's
// folder) from its first step to its last, shared, so that the rebuilds
// and creates of other TMs in the folder run beside it; recovery acts only
// when it can take the same lock exclusively, that is when no rebuild runs
// in the folder; otherwise it leaves the marker alone, since a rebuild may
// be under way (the open then meets the TM's own locks).
//
// sb_Recover is the first step of every open of a TM's set, and of the
// outermost lock of a set open in shared mode that finds a marker (one
// look-up per lock, sb_IsMarked), so that a process that had the TM open
// before the rebuild stopped neither writes into nor reads from the files
// that the switch replaces. A marker that
// cannot be read (wrong bytes, a target name with a folder in it or the
// TM's own name, no regular file) is refused with 31005 and nothing is
// renamed or removed, so a person can look; a repair sets it aside
// (sb_SetAsideDamaged).
//
// Names: every argument is a name of the TM (or the target) with or without
// an extension, in any case; the base is its folder and name. A target must
// lie in the TM's folder and have another base (22 otherwise).
//
// Reserved names: a caller reserves the target's name with an empty file
// "$QLX<8 hex digits>.TMQ" (CT_FileSystem::sv_MakeTemporaryName) before
// sb_BeginBuild names it, and removes it before it takes the guard. A kill
// in between leaves that empty file: recovery, holding the guard (so no
// rebuild in the folder is between the two), removes every such empty file
// of the folder. A caller that finds its reservation gone goes on.
//
// Errors: every operation returns false with the sticky error pending and
// its location added (file errors with their Windows codes, 31005, 22).
// Cost: a few system calls per file. One thread at a time per TM; the
// caller holds the TM exclusively (or is opening it).
#pragma once

#include "Foundation/Database/DatabaseDLLMain.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CT_String;

class QLX_DATABASE_API CT_ReorganizeMarker
{
public:
  enum et_State : uint8_t
  {
    et_Building = 1,
    et_Switching = 2,
  };
  // The files of a set, by bit in the marker's file mask.
  static constexpr unsigned sn_FileKinds = 5;
  static const char* const sapcc_Extensions[sn_FileKinds];  // "tmq", "iix", "mdf", "mtf", "mwf"
  // The marker's extension, and that of the marker being written.
  static constexpr const char* sqccz_Extension = "reorg";
  static constexpr const char* sqccz_NewExtension = "reorg.new";
  // A damaged marker set aside by sb_SetAsideDamaged.
  static constexpr const char* sqccz_DamagedExtension = "reorg.damaged";
  // Error: a target outside the TM's folder, or with the TM's own base.
  static constexpr unsigned sn_ErrorTarget = 22;

  struct st_Marker
  {
    et_State eo_State = et_Building;
    uint8_t n_Files = 0;   // switching: bit k set = the new set has file kind k
    std::string o_Target;  // the target's base name: no folder, no extension (UTF-8)
    bool operator==(const st_Marker&) const = default;
  };

  // Holds the advisory lock of the TM's folder (flock, released by the
  // system when the process ends) from construction to destruction, or
  // nothing when it cannot be taken at once: shared for a rebuild,
  // exclusive for recovery.
  enum et_Hold
  {
    es_Rebuild,
    es_Recovery,
  };
  class QLX_DATABASE_API CT_Guard
  {
  public:
    CT_Guard(const CT_String& o_TM, et_Hold eo_Hold);
    ~CT_Guard();
    CT_Guard(const CT_Guard&) = delete;
    CT_Guard& operator=(const CT_Guard&) = delete;
    bool b_IsHeld() const { return m_h_Folder >= 0; }

  private:
    int m_h_Folder = -1;
  };

  // ---- The marker's bytes (docs/formats/reorganize-marker.md)
  static std::vector<unsigned char> sab_Encode(const st_Marker& so_Marker);
  // False when the bytes are not a whole marker of this version.
  static bool sb_Decode(const unsigned char* pcb_Bytes, size_t n_Size, st_Marker* pso_Marker);

  // ---- The steps of a rebuild
  // Refuses (22) a target that is not in the TM's folder or has its base.
  static bool sb_CheckTarget(const CT_String& o_TM, const CT_String& o_Target);
  // Checks the target, then writes the marker "building" naming it. When
  // the marker cannot be written, the target's empty files (the reserved
  // name) are removed.
  static bool sb_BeginBuild(const CT_String& o_TM, const CT_String& o_Target);
  // The target is complete and closed: syncs each of its files and the
  // folder, then writes the marker "switching" with the files it has.
  static bool sb_Commit(const CT_String& o_TM, const CT_String& o_Target);
  // Finishes a switching marker: the renames, then the marker goes.
  static bool sb_Switch(const CT_String& o_TM);
  // Ends a rebuild before its commit: removes every file named
  // "<target>.<anything>" (its set and what its create moved aside), then
  // the marker. Does nothing when there is no building marker.
  static bool sb_Abandon(const CT_String& o_TM);
  // The first step of every open: building -> sb_Abandon, switching ->
  // sb_Switch, no marker -> nothing (a stray "<base>.reorg.new" goes);
  // stray reservations go in every case.
  // A damaged marker: 31005, nothing touched. Nothing either while another
  // process holds the guard.
  static bool sb_Recover(const CT_String& o_TM);
  // For a repair: a marker that cannot be read (damaged bytes, or no
  // regular file at all: a link, a folder or a pipe planted under its
  // name) is renamed "<base>.reorg.damaged" (a link is moved, never
  // followed), so that the TM opens on its files as they are (whole: the
  // data file is the old or the rebuilt one, and the caller rebuilds the
  // indexes from it) and a person can still look at the marker. *po_Aside
  // gets the new path; empty when there was nothing to set aside, or while
  // another process holds the guard (a rebuild under way writes only whole
  // markers). False with the error pending when the marker cannot be
  // looked at or moved.
  static bool sb_SetAsideDamaged(const CT_String& o_TM, std::string* po_Aside);
  // The path of the TM's marker under the name as given (no search for
  // other spellings), and whether it is there (one look-up, no lock): the
  // check of every lock of an open set, which then recovers as sb_Recover
  // does.
  static std::string so_MarkerPath(const CT_String& o_TM);
  static bool sb_IsMarked(const std::string& o_MarkerPath);
  // The empty reservation files in the TM's folder (system paths), and
  // whether a leaf name is one.
  static std::vector<std::string> sao_FindReservations(const CT_String& o_TM);
  static bool sb_IsReservation(const std::string& o_Leaf);

  // The marker of the TM, *pb_Present telling whether there is one. False
  // (the error pending) when it cannot be read: 31005 for damaged bytes.
  static bool sb_ReadMarker(const CT_String& o_TM, st_Marker* pso_Marker, bool* pb_Present);
  // The path of a set's file of the kind (an existing file found case-blind,
  // else "<base>.<extension>"), UTF-8.
  static std::string so_FilePath(const CT_String& o_Name, unsigned n_Kind);

  // ---- Test hook
  // Called before every step that writes to disk (and by the rebuild before
  // each of its own steps) with the step's name; a false answer fails the
  // step with error 112 (disk full). Null (the default) lets every step run.
  using pf_StepHook = bool (*)(const char* qccz_Step);
  static void TESTING_ONLY_sv_SetStepHook(pf_StepHook pf_Hook);
  // Runs the hook for a step; false (with 112 pending) when it refuses.
  static bool sb_Step(const char* qccz_Step);
};
