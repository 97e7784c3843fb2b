// CT_LV_MarkupConversion: the batch jobs' road for HTML, SGML and TMX
// documents through the conversion library (Convert/), and the conversion
// state a job keeps for it: the HTML and SGML settings (made on first need,
// kept for the job's life), the document description of the current
// document and the TMX extension (set by every TMX document, kept for the
// rest of the job).
//
// b_ToRTF(type, listed, working): reads the listed document into the
// working RTF file:
//   HTML and SGML  the reader with the settings (their three code pages set
//                  to the ANSI code page of the TM's source language)
//                  through the line-end filter (a line end is a blank, in a
//                  preserve-space element a line break) into the RTF writer;
//                  the description is reset with the data type 16 (HTML) or
//                  13 (SGML) and the o-encoding 31 for a Unicode document;
//   TMX            the TMX reader into the RTF writer; the description is
//                  the file's header and the TMX extension the extension of
//                  the file name the header gives.
// b_WriteBilingual(type, listed, working): Translate's result, the bilingual TMX
// file "<listed>.bif": source and target formats from the settings of the
// description's data type (else the TM's fonts), the header the TMX
// document's own or one made by this program, the units from the working
// RTF.
// b_WriteBack(type, listed, working): Clean up's and Trademark check's
// result. A page read directly as HTML or SGML goes back under its own name;
// a document that came from a TMX file under the listed name without its
// last extension, with the TMX extension (QuelixBatch::o_WrittenBackName),
// or "rtf" when the TMX file named no document. Markup (data type 16 or 13)
// is written by the markup writer in the ANSI code page of the TM's target
// language, or UTF-8 for a Unicode original; any other data type keeps the
// working RTF, which is moved to that name.
// Every file is written to a "$QLX<hex>.$" file in its folder and renamed
// into place, so a failure leaves what was there.
//
// pco_GetSettings(b_HTML): the settings, read on first need from the
// settings value "HTMLSettingsFile" or "SGMLSettingsFile"; a file that
// is not there gives 50009 "File not found: %s", one that cannot be read
// 50102 "Invalid DTD settings file %s", and null; the next document tries
// again.
//
// Errors: sticky; every operation answers false (null) with it pending.
// Ownership: the settings and the TM are borrowed. Threads: one.
#pragma once

#include "Platform/Markup/TMXModel.h"

#include <memory>
#include <string>

class CT_Convert_SGMLSettings;
class CT_LV_Settings;
class CT_TranslationMemory;

class CT_LV_MarkupConversion
{
public:
  CT_LV_MarkupConversion(const CT_LV_Settings* pcco_Settings, CT_TranslationMemory* pco_TM);
  ~CT_LV_MarkupConversion();
  CT_LV_MarkupConversion(const CT_LV_MarkupConversion&) = delete;
  CT_LV_MarkupConversion& operator=(const CT_LV_MarkupConversion&) = delete;

  // Paths are UTF-8.
  bool b_ToRTF(unsigned n_Type, const std::string& o_Listed, const std::string& o_Working);
  bool b_WriteBilingual(unsigned n_Type, const std::string& o_Listed, const std::string& o_Working);
  bool b_WriteBack(unsigned n_Type, const std::string& o_Listed, const std::string& o_Working);

  CT_Convert_SGMLSettings* pco_GetSettings(bool b_HTML);
  const CT_TMXHeader& ro_GetDescription() const { return m_o_Description; }
  const std::u16string& o_GetTMXExtension() const { return m_o_TMXExtension; }

private:
  // The name a processed document goes back under (see above).
  std::string o_WrittenBackName(unsigned n_Type, const std::string& o_Listed) const;
  // The TM's source or current target language as a language id.
  unsigned n_Language(bool b_Target) const;

  const CT_LV_Settings* m_pcco_Settings;
  CT_TranslationMemory* m_pco_TM;
  std::unique_ptr<CT_Convert_SGMLSettings> m_po_SGMLSettings, m_po_HTMLSettings;
  CT_TMXHeader m_o_Description;
  std::u16string m_o_TMXExtension;
};
