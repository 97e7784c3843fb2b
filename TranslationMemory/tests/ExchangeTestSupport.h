// Helpers of the exchange-file tests: the fixture TM on disk (three TUs
// with attributes, a text field, two target languages, a Japanese target,
// a text holding "<Seg ", a long word) and reading units back.
#pragma once

#include "Foundation/Database/Database/FlatDataFile.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Text/CodePage.h"
#include "Platform/Basis/tests/FileTestFolder.h"
#include "TranslationMemory/Exchange/ExchangeFormats.h"
#include "TranslationMemory/Exchange/TMFile.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// 2024-03-05 14:30:00 and 2024-03-06 09:15:30 as stored local seconds.
inline constexpr unsigned sn_Time1 = 1709649000;
inline constexpr unsigned sn_Time2 = 1709716530;
inline constexpr unsigned sn_AllFields = 63;  // every date, user and count

// "こんにちは" in code page 932.
inline const char* const sqccz_Japanese = "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd";

class ExchangeFolder : public FileTestFolder
{
protected:
  void TearDown() override
  {
    m_po_TM.reset();
    CT_CodePage::sv_SetSystemOem(437);
    CT_CodePage::sv_SetSystemAnsi(1252);
    FileTestFolder::TearDown();
  }

  // A TM English (US) -> German (Germany), Japanese, keeping the given
  // system fields, with names (attributes Client: ACME, Globex and
  // Project: Manual, text field Note) unless b_Names is false, and users
  // anna and björn; created on disk, open exclusively (level 5).
  CT_TranslationMemory* pco_MakeTM(unsigned n_Fields = sn_AllFields, bool b_Names = true)
  {
    m_po_TM.reset();
    std::filesystem::remove_all(m_o_Folder);
    std::filesystem::create_directory(m_o_Folder);
    const CT_WinFile o_Name(o_Path("tm").c_str());
    const CT_UString o_User(u"anna");
    m_po_TM = std::make_unique<CT_TranslationMemory>(&o_Name, &o_User);
    st_TMSetup* pso = m_po_TM->pso_GetSetup();
    pso->n_SystemFields = n_Fields;
    pso->so_Source = {CT_Language::eo_English, CT_Language::eo_EnglishUS, {}};
    pso->n_Targets = 2;
    pso->aso_Targets[0] = {CT_Language::eo_German, CT_Language::eo_GermanGermany, {}};
    pso->aso_Targets[1] = {CT_Language::eo_Japanese, 1, {}};
    for (const char16_t* qcuz : {u"Client", u"Project"})
    {
      const CT_UString o(qcuz);
      if (b_Names)
        m_po_TM->n_AddAttribute(&o);
    }
    for (const char16_t* qcuz : {u"ACME", u"Globex"})
    {
      const CT_UString o(qcuz);
      if (b_Names)
        m_po_TM->n_AddAttributeValue(1, &o);
    }
    const CT_UString o_Manual(u"Manual"), o_Note(u"Note");
    if (b_Names)
    {
      m_po_TM->n_AddAttributeValue(2, &o_Manual);
      m_po_TM->n_AddTextField(&o_Note);
    }
    m_po_TM->pco_GetUsers()->n_Insert(u"anna");
    m_po_TM->pco_GetUsers()->n_Insert(u"bj\u00F6rn");
    m_po_TM->v_Create(CT_Language::eo_English, CT_Language::eo_EnglishUS);
    return m_po_TM.get();
  }

  // A unit of the fixture: the source, the German and the Japanese text
  // (null: none), users 1 and 2, the two times, usage count 7.
  void v_Add(const char* qccz_Source, const char* qccz_German, const char* qccz_Japanese,
             const std::vector<std::pair<unsigned, unsigned>>& ao_Values = {}, const char* qccz_Note = nullptr)
  {
    CT_TURecord o(m_po_TM.get());
    o.n_SetSystemField(CT_TURecord::es_CreationDate, sn_Time1);
    o.n_SetSystemField(CT_TURecord::es_ChangeDate, sn_Time2);
    o.n_SetSystemField(CT_TURecord::es_UsageDate, sn_Time2);
    o.n_SetSystemField(CT_TURecord::es_UsageCount, 7);
    o.n_SetSystemField(CT_TURecord::es_CreationUser, 1);
    o.n_SetSystemField(CT_TURecord::es_ChangeUser, 2);
    o.v_SetSourceSegment(qccz_Source);
    if (qccz_German)
      o.v_SetSegment(qccz_German, CT_Language::eo_German, CT_Language::eo_GermanGermany, true);
    if (qccz_Japanese)
      o.v_SetSegment(qccz_Japanese, CT_Language::eo_Japanese, 1, true);
    for (const auto& [n_Attribute, n_Value] : ao_Values)
      o.v_SetAttributeValue(n_Attribute, n_Value, true);
    if (qccz_Note)
    {
      const CT_CString o_Note(qccz_Note);
      o.b_SetTextField(&o_Note, 1);
    }
    m_po_TM->vv_AddRecord(&o);
    m_ao_Added.push_back(so_Bytes(o.pcco_GetRecord()));
  }

  // The three TUs of the fixture.
  void v_AddFixtureUnits()
  {
    v_Add("Hello world", "Hallo Welt", sqccz_Japanese, {{1, 1}, {1, 2}, {2, 1}}, "checked");
    v_Add("Type <Seg here and </TrU there",
          "Gr\xFC\xDF"
          "e <Seg hier",
          nullptr);
    v_Add(("Long " + std::string(120, 'x') + " end").c_str(), nullptr, nullptr);
  }

  static std::string so_Bytes(const CT_Buffer* pcco)
  {
    return std::string(static_cast<const char*>(pcco->pcv_GetData()), pcco->n_GetSize());
  }

  // Every unit the reader gives, as record bytes, until an empty buffer.
  static std::vector<std::string> sao_ReadAll(CT_TMFile* pco_File)
  {
    std::vector<std::string> ao;
    pco_File->vv_Open(CT_DatabaseFile::et_LockRead, 0);
    CT_Buffer o;
    for (unsigned n = 1; n < 10000; ++n)
    {
      pco_File->vv_GetRecord(n, &o);
      if (sb_Pending() || o.n_GetSize() == 0)
        break;
      ao.push_back(so_Bytes(&o));
    }
    pco_File->vv_Close(0);
    return ao;
  }

  // A record as text: the system fields of the mask (dates cut to the day
  // with b_Days), then with b_Extras attributes and text fields, then the
  // segments of the source and the first n_Targets targets. An escaped "<"
  // counts as "<": it parses as the same text.
  std::string o_Describe(const std::string& o_Bytes, unsigned n_Fields, bool b_Days, bool b_Extras, unsigned n_Targets)
  {
    CT_TURecord o(m_po_TM.get());
    const CT_Buffer o_Buffer(o_Bytes.data(), static_cast<unsigned>(o_Bytes.size()));
    o.vv_SetRecord(&o_Buffer);
    std::string o_Out;
    for (unsigned n_Code : {1u, 2u, 4u, 8u})
      if (n_Fields & n_Code)
      {
        unsigned n = o.n_GetSystemField(n_Code);
        if (b_Days && n_Code != 8)
          n -= n % 86400;
        o_Out += std::to_string(n_Code) + "=" + std::to_string(n) + ";";
      }
    for (unsigned n_Code : {16u, 32u})
      if (n_Fields & n_Code)
      {
        CT_UString o_Name;
        o.b_GetUserName(n_Code, &o_Name);
        o_Out += std::to_string(n_Code) + "=" + std::string(CT_CString(o_Name, 1252).o_GetText()) + ";";
      }
    if (b_Extras)
    {
      for (unsigned n = 1; n <= o.pcco_GetAttributes()->n_GetCount(); ++n)
      {
        const st_AttributeValues* pcso = o.pcco_GetAttributes()->pcso_GetAt(n);
        o_Out += 'a';
        o_Out += std::to_string(pcso->i_Attribute) + "=";
        for (unsigned n_Value = 1; n_Value <= pcso->n_GetCount(); ++n_Value)
          o_Out += std::to_string(pcso->n_GetValueAt(n_Value)) + ",";
        o_Out += ";";
      }
      unsigned n_Field = 0;
      const char* pcc = nullptr;
      while (o.b_GetNextTextField(&n_Field, &pcc))
      {
        o_Out += 't';
        o_Out += std::to_string(n_Field) + "=" + pcc + ";";
      }
    }
    const auto v_Segment = [&](const st_TMLanguage& so) {
      const char* pcc = o.pc_GetSegment(so.n_Primary, so.n_Sub);
      std::string o_Text = pcc ? pcc : "-";
      for (size_t n = o_Text.find("\\'3c"); n != std::string::npos; n = o_Text.find("\\'3c", n))
      {
        o_Text[n] = '<';
        o_Text.erase(n + 1, 3);
      }
      o_Out += "[" + o_Text + "]";
    };
    v_Segment(m_po_TM->pcso_GetSetup()->so_Source);
    for (unsigned n = 0; n < n_Targets; ++n)
      v_Segment(m_po_TM->pcso_GetSetup()->aso_Targets[n]);
    return o_Out;
  }

  // Reads the bytes as a file of the import code with the settings.
  std::vector<std::string> ao_Read(const std::string& o_Bytes, int i_Format, st_TMExchangeSettings* pso = nullptr)
  {
    sv_WriteFile(o_Path("in"), o_Bytes);
    st_TMExchangeSettings so_Default;
    so_Default.o_UserName = u"importer";
    const CT_WinFile o_File(o_Path("in").c_str());
    CT_FlatFileDatabase o_Database(&o_File, 1, 0);
    std::unique_ptr<CT_TMFile> po(
      spco_MakeExchangeFile(&o_Database, m_po_TM.get(), pso ? pso : &so_Default, i_Format, true));
    return sao_ReadAll(po.get());
  }

  // The segment of the language in the record bytes ("-" for none).
  std::string o_Segment(const std::string& o_Bytes, unsigned n_Primary, unsigned n_Sub)
  {
    CT_TURecord o(m_po_TM.get());
    const CT_Buffer o_Buffer(o_Bytes.data(), static_cast<unsigned>(o_Bytes.size()));
    o.vv_SetRecord(&o_Buffer);
    const char* pcc = o.pc_GetSegment(n_Primary, n_Sub);
    return pcc ? pcc : "-";
  }
  std::string o_Source(const std::string& o_Bytes)
  {
    return o_Segment(o_Bytes, CT_Language::eo_English, CT_Language::eo_EnglishUS);
  }
  std::string o_German(const std::string& o_Bytes)
  {
    return o_Segment(o_Bytes, CT_Language::eo_German, CT_Language::eo_GermanGermany);
  }
  unsigned n_Field(const std::string& o_Bytes, unsigned n_Code)
  {
    CT_TURecord o(m_po_TM.get());
    const CT_Buffer o_Buffer(o_Bytes.data(), static_cast<unsigned>(o_Bytes.size()));
    o.vv_SetRecord(&o_Buffer);
    return o.n_GetSystemField(n_Code);
  }

  std::unique_ptr<CT_TranslationMemory> m_po_TM;
  std::vector<std::string> m_ao_Added;
};
