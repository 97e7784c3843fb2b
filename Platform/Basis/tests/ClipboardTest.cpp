/*
 * Tests the clipboard through its static interface: data is set and fetched by format name or
 * number, and failures are read from the process-wide error manager. Clipboard, backend and
 * pending error are all shared state, so the fixture resets them around each test. Two helpers
 * turn strings into buffers and back, so that contents can be compared byte for byte. A backend
 * that refuses every call stands in to test the failure path.
 */
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/OS.h"
#include "Platform/Basis/Services/Clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

class Clipboard : public ::testing::Test
{
protected:
  void SetUp() override
  {
    o_Errors.v_ClearError();
    CT_Clipboard::sv_Empty();
  }
  void TearDown() override
  {
    // The default backend must be back before the clipboard is emptied; a test's own backend is a
    // local object that is gone by now.
    o_Errors.v_ClearError();
    CT_Clipboard::spco_SetBackend(nullptr);
    CT_Clipboard::sv_Empty();
  }
};

// Copies exactly size() bytes, including embedded zeros, and adds no terminator.
CT_Buffer o_Bytes(const std::string& o_Text)
{
  return CT_Buffer(o_Text.data(), static_cast<unsigned>(o_Text.size()));
}

std::string o_Text(const CT_Buffer& o_Buffer)
{
  return std::string(static_cast<const char*>(o_Buffer.pcv_GetData()), o_Buffer.n_GetSize());
}

// A clipboard another program holds open.
class CT_BusyBackend : public CT_ClipboardBackend
{
public:
  et_Status veo_Get(uint32_t, CT_Buffer*) override { return et_Unavailable; }
  et_Status veo_Set(const st_ClipboardItem*, size_t) override { return et_Unavailable; }
};
}  // namespace

TEST_F(Clipboard, FormatNamesGetStableNumbers)
{
  const uint32_t n_Rtf = CT_Clipboard::sn_RegisterFormat("Rich Text Format");
  // Holds only while this is the first name registered in the process. RoundTripsByNameAndNumber
  // registers the same name first, so either test may run before the other.
  EXPECT_EQ(n_Rtf, 0xC000u);
  EXPECT_EQ(CT_Clipboard::sn_RegisterFormat("rich text format"), n_Rtf) << "names are case-blind";
  const uint32_t n_Html = CT_Clipboard::sn_RegisterFormat("HTML Format");
  EXPECT_GT(n_Html, n_Rtf);
  EXPECT_STREQ(CT_Clipboard::sqccz_GetFormatName(n_Html), "HTML Format");
  EXPECT_EQ(CT_Clipboard::sqccz_GetFormatName(CF_TEXT), nullptr);

  EXPECT_EQ(CT_Clipboard::sn_RegisterFormat(""), 0u);
  ASSERT_TRUE(o_Errors.b_IsPending());
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 87u);
}

TEST_F(Clipboard, RoundTripsByNameAndNumber)
{
  const CT_Buffer o_Rtf = o_Bytes("{\\rtf1 text}");
  CT_Clipboard::sv_Set(&o_Rtf, "Rich Text Format");
  ASSERT_FALSE(o_Errors.b_IsPending());
  CT_Buffer o_Out;
  CT_Clipboard::sv_Get(&o_Out, "Rich Text Format");
  ASSERT_FALSE(o_Errors.b_IsPending());
  EXPECT_EQ(o_Text(o_Out), "{\\rtf1 text}");
  CT_Clipboard::sv_Get(&o_Out, CT_Clipboard::sn_RegisterFormat("Rich Text Format"));
  EXPECT_EQ(o_Text(o_Out), "{\\rtf1 text}");

  // A set replaces everything: the rich text is gone after a text is set.
  const CT_Buffer o_Plain = o_Bytes(std::string("plain", 6));  // texts carry their terminator
  CT_Clipboard::sv_Set(&o_Plain, CF_TEXT);
  CT_Clipboard::sv_Get(&o_Out, CF_TEXT);
  EXPECT_EQ(o_Text(o_Out), std::string("plain", 6));
  // o_Out still holds "plain" here, so the last check shows that a failed get empties the buffer.
  CT_Clipboard::sv_Get(&o_Out, "Rich Text Format");
  ASSERT_TRUE(o_Errors.b_IsPending());
  EXPECT_EQ(o_Errors.n_GetErrorCode(), CT_Clipboard::sn_ErrorMissingFormat);
  EXPECT_EQ(std::u16string(o_Errors.qcuz_GetErrorMessage()),
            u"The clipboard holds no data in the format \"Rich Text Format\".");
  EXPECT_TRUE(o_Out.b_IsEmpty());
}

TEST_F(Clipboard, SeveralFormatsGoOnTogether)
{
  // A selection as locale, 8-bit text and, on NT, UTF-16 text in one call.
  ASSERT_TRUE(CT_OS::sb_GetIsWindowsNT());
  ASSERT_FALSE(CT_OS::sb_GetIsWindows32s());
  const uint32_t n_Locale = 0x0407;
  const CT_Buffer o_Locale(&n_Locale, 4);
  // The literal is split because \xDF followed by e would be read as one longer hex escape. The 6
  // counts five characters and the terminator.
  const CT_Buffer o_Ansi = o_Bytes(std::string("Gr\xFC\xDF"
                                               "e",
                                               6));
  const char16_t au_Wide[] = u"Grüße";
  // sizeof includes the terminator: six units, 12 bytes.
  const CT_Buffer o_Wide(au_Wide, sizeof au_Wide);
  const st_ClipboardItem ao_Items[] = {{CF_LOCALE, &o_Locale}, {CF_TEXT, &o_Ansi}, {CF_UNICODETEXT, &o_Wide}};
  CT_Clipboard::sv_Set(ao_Items, std::size(ao_Items));
  ASSERT_FALSE(o_Errors.b_IsPending());

  CT_Buffer o_Out;
  for (const st_ClipboardItem& o : ao_Items)
  {
    SCOPED_TRACE(o.n_Format);
    CT_Clipboard::sv_Get(&o_Out, o.n_Format);
    EXPECT_TRUE(o_Out.b_IsEqual(o.pcco_Data));
  }
  EXPECT_FALSE(o_Errors.b_IsPending());
  // Setting CF_TEXT must not make an OEM text available as well.
  CT_Clipboard::sv_Get(&o_Out, CF_OEMTEXT);
  EXPECT_EQ(o_Errors.n_GetErrorCode(), CT_Clipboard::sn_ErrorMissingFormat);
}

TEST_F(Clipboard, AnUnreachableClipboardLeavesAnError)
{
  CT_BusyBackend o_Busy;
  EXPECT_EQ(CT_Clipboard::spco_SetBackend(&o_Busy), nullptr);
  const CT_Buffer o_Data = o_Bytes("x");
  CT_Clipboard::sv_Set(&o_Data, CF_TEXT);
  EXPECT_EQ(o_Errors.n_GetErrorCode(), CT_Clipboard::sn_ErrorUnavailable);
  // Cleared so that the next check can only see the error of the get.
  o_Errors.v_ClearError();
  CT_Buffer o_Out = o_Bytes("stale");
  CT_Clipboard::sv_Get(&o_Out, CF_TEXT);
  EXPECT_EQ(o_Errors.n_GetErrorCode(), CT_Clipboard::sn_ErrorUnavailable);
  EXPECT_TRUE(o_Out.b_IsEmpty());
  // Returns the backend it replaces, and detaches o_Busy before it goes out of scope.
  EXPECT_EQ(CT_Clipboard::spco_SetBackend(nullptr), &o_Busy);
}
