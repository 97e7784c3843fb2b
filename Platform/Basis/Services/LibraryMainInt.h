// The bodies of CT_LibraryMain (LibraryMain.h). Only a library's start-up
// file includes this, next to its one explicit instantiation
// (template class CT_LibraryMain<its class>;).
#pragma once

#include "Platform/Basis/Services/LibraryMain.h"
#include "Platform/Basis/Services/ModuleData.h"
#include "Platform/Basis/Strings/String.h"

// Each t_Library instantiation has its own static pointer, so libraries do not share module data.
// Initialization of a function-local static runs once even when several threads make the first
// call, and destroying a plain pointer at exit leaves the object alone.
template <class t_Library>
CT_ModuleData& CT_LibraryMain<t_Library>::sro_Module()
{
  static CT_ModuleData* const spco = new CT_ModuleData;
  return *spco;
}

template <class t_Library>
const void* CT_LibraryMain<t_Library>::sh_GetInstance()
{
  return sro_Module().h_GetInstance();
}

template <class t_Library>
void CT_LibraryMain<t_Library>::sv_SetInstance(const void* h_Instance)
{
  sro_Module().v_SetInstance(h_Instance);
}

template <class t_Library>
const CT_CString* CT_LibraryMain<t_Library>::spcco_GetModuleName()
{
  return sro_Module().pcco_GetName();
}

// Points into the string that spcco_GetModuleName returns, so do not hold it across
// sv_SetModuleName.
template <class t_Library>
const char* CT_LibraryMain<t_Library>::sqccz_GetModuleName()
{
  return sro_Module().pcco_GetName()->qccz_GetString();
}

template <class t_Library>
void CT_LibraryMain<t_Library>::sv_SetModuleName(const char* qccz_Path)
{
  sro_Module().v_SetName(qccz_Path);
}

template <class t_Library>
unsigned CT_LibraryMain<t_Library>::sn_GetVersion()
{
  return sro_Module().n_GetVersion();
}

template <class t_Library>
unsigned CT_LibraryMain<t_Library>::sn_GetBuild()
{
  return sro_Module().n_GetBuild();
}

template <class t_Library>
void CT_LibraryMain<t_Library>::sv_AttachModule()
{
  // The hook's address serves as a marker lying inside the library's own image; the cast is needed
  // because a function pointer does not convert to const void* by itself.
  sro_Module().v_Attach(reinterpret_cast<const void*>(&t_Library::sv_Attach));
}
