// Settings of the markup readers and emitters, read from a DTD settings
// file (docs/formats/dtd-settings.md).
//
// CT_Convert_SGMLSettings holds what one settings file gives:
//   - the reader settings (CT_Convert_ReaderSettings): the markup (HTML,
//     SGML or XML), the class of each listed element, the entities of
//     [Entities] and the three code pages the caller sets per job;
//   - the tag format (CT_3StTagFormat): how external tags, internal tags and
//     text look in the working RTF (face, colour).
// CT_Convert_SGMLSettingsFunctions::sb_InitializeSettings fills one from a
// file. A file that is missing or malformed makes it fail with the sticky
// error sn_SettingsError, whose text names the file, the line (0: the file
// as a whole) and the reason; the settings are then left at their defaults.
//
// Element names: HTML and SGML names are matched case-blind (kept in lower
// case), XML names exactly. An element no section lists is external.
//
// Costs: reading is one pass over the file; a class or entity look-up is
// one hash look-up. Threads: an object belongs to one thread at a time.
#pragma once

#include "Convert/ConvertExport.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

// How an element's tags and content are treated.
enum class et_Convert_ElementClass : uint8_t
{
  es_External,       // block element: its tags stand between paragraphs
  es_Internal,       // inline element: its tags stay in the sentence
  es_Protected,      // its content is left as it is (external material)
  es_PreserveSpace,  // block element whose line ends are text
};

enum class et_Convert_Markup : uint8_t
{
  es_HTML,
  es_SGML,
  es_XML,
};

class QLX_CONVERT_API CT_Convert_ReaderSettings
{
public:
  // The three code pages a job sets (Windows code page numbers; 0: the
  // system ANSI page).
  enum et_CodePage : uint8_t
  {
    es_Document = 0,  // a document with no byte-order mark and no declaration is in it
    es_Fallback = 1,  // a document declaring a page the system does not support is read in it
    es_Write = 2,     // a markup emitter given code page 0 writes in it
  };

  et_Convert_Markup eo_GetMarkup() const { return m_eo_Markup; }
  void v_SetMarkup(et_Convert_Markup eo_Markup) { m_eo_Markup = eo_Markup; }
  const std::u16string& o_GetVersion() const { return m_o_Version; }
  void v_SetVersion(std::u16string o_Version) { m_o_Version = std::move(o_Version); }

  // The class of an element (es_External when unlisted).
  et_Convert_ElementClass eo_GetClass(std::u16string_view o_Element) const;
  void v_SetClass(std::u16string_view o_Element, et_Convert_ElementClass eo_Class);

  // The text of an entity of [Entities], or null.
  const std::u16string* pco_GetEntity(std::u16string_view o_Name) const;
  void v_SetEntity(std::u16string_view o_Name, std::u16string o_Text);

  uint32_t n_GetCodePage(et_CodePage eo_Which) const { return m_an_CodePages[eo_Which]; }
  void v_SetCodePage(et_CodePage eo_Which, uint32_t n_CodePage) { m_an_CodePages[eo_Which] = n_CodePage; }

  // The name as the markup compares it (lower case unless XML).
  std::u16string o_Key(std::u16string_view o_Name) const;

private:
  et_Convert_Markup m_eo_Markup = et_Convert_Markup::es_HTML;
  std::u16string m_o_Version;
  std::unordered_map<std::u16string, et_Convert_ElementClass> m_o_Classes;
  std::unordered_map<std::u16string, std::u16string> m_o_Entities;
  uint32_t m_an_CodePages[3] = {0, 0, 0};
};

// One look of text in the working RTF.
struct st_Convert_TagLook
{
  std::u16string o_Face;  // font face; empty: the document's default font
  uint32_t n_Colour = 0;  // 0xRRGGBB
};

// Formats for the three kinds of material: external tags, internal tags and text.
class QLX_CONVERT_API CT_3StTagFormat
{
public:
  // Selectors of v_SetFace, combined with |.
  enum : uint32_t
  {
    es_Text = 1,
    es_Internal = 2,
    es_External = 4,
  };

  CT_3StTagFormat();

  st_Convert_TagLook& ro_External() { return m_so_External; }
  st_Convert_TagLook& ro_Internal() { return m_so_Internal; }
  st_Convert_TagLook& ro_Text() { return m_so_Text; }
  const st_Convert_TagLook& ro_External() const { return m_so_External; }
  const st_Convert_TagLook& ro_Internal() const { return m_so_Internal; }
  const st_Convert_TagLook& ro_Text() const { return m_so_Text; }

  // Sets the face of each kind the selector names.
  void v_SetFace(std::u16string_view o_Face, uint32_t n_Which);

private:
  st_Convert_TagLook m_so_External;
  st_Convert_TagLook m_so_Internal;
  st_Convert_TagLook m_so_Text;
};

class QLX_CONVERT_API CT_Convert_SGMLSettings
{
public:
  CT_Convert_ReaderSettings& ro_GetReaderSettings() { return m_o_Reader; }
  const CT_Convert_ReaderSettings& ro_GetReaderSettings() const { return m_o_Reader; }
  CT_3StTagFormat& ro_GetTagFormat() { return m_o_TagFormat; }
  const CT_3StTagFormat& ro_GetTagFormat() const { return m_o_TagFormat; }
  // The file the settings were read from (as found).
  const std::string& o_GetFileName() const { return m_o_FileName; }
  void v_SetFileName(std::string o_Name) { m_o_FileName = std::move(o_Name); }

private:
  CT_Convert_ReaderSettings m_o_Reader;
  CT_3StTagFormat m_o_TagFormat;
  std::string m_o_FileName;
};

class QLX_CONVERT_API CT_Convert_SGMLSettingsFunctions
{
public:
  CT_Convert_SGMLSettingsFunctions() = delete;

  static constexpr uint32_t sn_SettingsError = 36001;

  // The DTD types: 0 takes the markup from the file's [Settings] Markup;
  // the others impose it.
  enum : int32_t
  {
    es_DTDFromFile = 0,
    es_DTDHTML = 1,
    es_DTDSGML = 2,
    es_DTDXML = 3,
  };

  // Fills pco_Settings from the settings file qccz_File (UTF-8 path; a bare
  // name is looked up beside the running program). qccz_SecondFile (null:
  // none) is read after it, its entries adding to the first file's and
  // replacing those of the same name. b_Entities and b_TagFormat choose
  // whether [Entities] and [TagFormat] are taken; b_Strict makes a key the
  // library does not know in [Settings] or [TagFormat] an error (else it is
  // ignored). False with sn_SettingsError pending when a file is missing or
  // malformed; pco_Settings is then reset.
  static bool sb_InitializeSettings(CT_Convert_SGMLSettings* pco_Settings, const char* qccz_File, int32_t i_DTDType,
                                    const char* qccz_SecondFile, int32_t b_Entities, int32_t b_TagFormat,
                                    int32_t b_Strict);
};
