// Reading the style names of a document (StyleListDocument.h).
#include "Dialogs/StyleListDocument.h"

#include "Foundation/Text/RTF/Contexts/TextContextFile.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "GUI/Batch/DocumentType.h"
#include "GUI/Batch/FileConversion.h"
#include "GUI/Batch/MarkupConversion.h"
#include "GUI/Shell/LVSettings.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/WinFile.h"

#include <memory>

namespace
{
// Gets the style names of a document by way of the RTF reader. b_ReadDocumentStyles looks at the
// file type, passes RTF straight to b_ReadRTFStyles and converts other supported types into a
// temporary RTF file first. Failures travel through the shared error manager, so the pending error
// is checked after the steps that can raise one. The temporary file's holder lives until the
// function returns, which covers both the conversion and the reading.
CT_ErrorManager* pco_Errors()
{
  return CT_ErrorManager::spco_ErrorManager;
}

// A temporary "$QLX<hex>.RTF" in the temporary folder, removed when the
// holder ends; removing it never hides or replaces the pending error.
class CT_TemporaryRTF
{
public:
  CT_TemporaryRTF() = default;
  CT_TemporaryRTF(const CT_TemporaryRTF&) = delete;
  CT_TemporaryRTF& operator=(const CT_TemporaryRTF&) = delete;
  ~CT_TemporaryRTF()
  {
    // Without a name made successfully there is nothing to remove.
    if (!m_b_Made)
      return;
    // Removing the file may raise an error of its own. The one already pending is taken out first,
    // whatever the removal left is cleared, and the first is put back for the caller to see.
    std::unique_ptr<st_Error> po_Kept = pco_Errors()->po_TakeError();
    CT_FileSystem::sb_Remove(m_o_Name);
    pco_Errors()->v_ClearError();
    pco_Errors()->v_PutError(std::move(po_Kept));
  }
  // False with the error pending.
  bool b_Make()
  {
    CT_FileSystem::sv_MakeTemporaryName(&m_o_Name, u"$QLX", u"RTF", 1);
    QLX_RETURN_IF_ERROR(false);
    // Set after the error check, so a failed b_Make leaves the destructor idle.
    m_b_Made = true;
    return true;
  }
  const CT_UString& ro_Name() const { return m_o_Name; }

private:
  CT_UString m_o_Name;
  bool m_b_Made = false;
};
}  // namespace

bool b_ReadRTFStyles(const CT_UString& ro_Path, unsigned h_Kind, std::vector<std::u16string>* pao_Names)
{
  // Declared before the context that gets its address, so it is destroyed after it.
  CT_WinFile o_File(ro_Path);
  CT_RTFFileContext o_Context;
  o_Context.vv_Open(&o_File, nullptr, 0);
  // A context that failed to open has closed itself.
  QLX_RETURN_IF_ERROR(false);
  std::vector<std::u16string> ao_Names;
  // A document without a style sheet is no failure: the result is true with no names. Styles count
  // from 1.
  if (const CT_RTF_StyleSheet* pcco_Sheet = o_Context.pco_GetOldHeader()->pco_GetStyleSheet())
    for (unsigned n = 1; n <= pcco_Sheet->n_GetStyles(); ++n)
    {
      const CT_RTF_Style* pcco_Style = pcco_Sheet->pco_AtGetStyle(n);
      if (pcco_Style->h_GetControl() == h_Kind)
        ao_Names.emplace_back(pcco_Style->pcco_GetName()->o_GetText());
    }
  o_Context.vv_Close(0, 0);
  // The names have been collected by now, so trouble in closing does not spoil the result.
  if (pco_Errors()->b_IsPending())
    pco_Errors()->v_ClearError();
  *pao_Names = std::move(ao_Names);
  return true;
}

bool b_ReadDocumentStyles(const CT_UString& ro_Path, unsigned h_Kind, const CT_LV_Settings* pcco_Settings,
                          CT_TranslationMemory* pco_TM, const std::function<void(bool)>& f_Note,
                          std::vector<std::u16string>* pao_Names)
{
  CT_LV_FileConversion o_Conversion;
  const unsigned n_Type = o_Conversion.n_GetFileType(ro_Path);
  QLX_RETURN_IF_ERROR(false);
  if (!CT_LV_FileConversion::sb_IsSupported(n_Type))
  {
    QLX_ADD_LOCATION();
    return false;
  }
  const unsigned n_Kind = QuelixBatch::sn_TypeKind(n_Type);
  if (n_Kind == QuelixBatch::et_TypeRTF)
    return b_ReadRTFStyles(ro_Path, h_Kind, pao_Names);

  CT_TemporaryRTF o_Temporary;
  if (!o_Temporary.b_Make())
    return false;
  if (n_Kind == QuelixBatch::et_TypeWordProcessor)
  {
    if (f_Note)
      f_Note(true);
    o_Conversion.v_ConvertWithWord(ro_Path, o_Temporary.ro_Name());
    if (f_Note)
      f_Note(false);
  }
  else
  {
    // The user's stored settings name the HTML and SGML settings files
    // when the caller has none at hand.
    std::unique_ptr<CT_LV_Settings> po_Stored;
    // po_Stored is declared outside this block because pcco_Settings points to its object until
    // b_ToRTF has returned.
    if (pcco_Settings == nullptr)
    {
      po_Stored = std::make_unique<CT_LV_Settings>(CT_LV_Settings::es_ReadOnly);
      pcco_Settings = po_Stored.get();
    }
    CT_LV_MarkupConversion o_Markup(pcco_Settings, pco_TM);
    // The return value is not used; the check of the pending error below serves both conversions.
    o_Markup.b_ToRTF(n_Type, CT_WinFile::so_ToUtf8(ro_Path.o_GetText()),
                     CT_WinFile::so_ToUtf8(o_Temporary.ro_Name().o_GetText()));
  }
  QLX_RETURN_IF_ERROR(false);
  if (!b_ReadRTFStyles(o_Temporary.ro_Name(), h_Kind, pao_Names))
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}
