/*
 * Records which program serves an automation class and looks that up again, using default values
 * of keys under HKEY_CLASSES_ROOT. Registration links the ProgID to the CLSID text, the CLSID back
 * to the ProgID, and the CLSID to the command line that starts the server. A client therefore goes
 * from name to class with CLSIDFromProgID and from class to command with shr_GetLocalServer. Both
 * directions rely on the two CLSID text functions agreeing on the braced form, because that text
 * is also part of the key path.
 */
#include "Platform/Automation/ClassRegistry.h"

#include "Platform/Basis/Settings/Registry.h"

namespace
{
int i_HexDigit(char16_t u)
{
  if (u >= u'0' && u <= u'9')
    return u - u'0';
  if (u >= u'a' && u <= u'f')
    return u - u'a' + 10;
  if (u >= u'A' && u <= u'F')
    return u - u'A' + 10;
  return -1;
}

// Places the registry error in the low bits of a failure HRESULT: ERROR_FILE_NOT_FOUND, which is
// 2, becomes 0x80070002.
HRESULT hr_FromRegistry(int32_t i_Error)
{
  return i_Error == ERROR_SUCCESS ? S_OK : static_cast<HRESULT>(0x80070000u | static_cast<uint32_t>(i_Error));
}

// Sets the default value of hRoot\qcu_Key (created with its path) to text.
int32_t i_SetDefault(const std::u16string& qcu_Key, std::u16string_view qcu_Text)
{
  HKEY h_Key = nullptr;
  int32_t i_Error =
    RegCreateKeyExW(HKEY_CLASSES_ROOT, qcu_Key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h_Key, nullptr);
  if (i_Error != ERROR_SUCCESS)
    return i_Error;
  // The view need not end in a zero, so it is copied into a string that does. The stored size
  // counts that terminator: "AB" is written as 3 units, 6 bytes.
  std::u16string u_Text(qcu_Text);
  i_Error = RegSetValueExW(h_Key, nullptr, 0, REG_SZ, reinterpret_cast<const uint8_t*>(u_Text.c_str()),
                           static_cast<uint32_t>((u_Text.size() + 1) * sizeof(char16_t)));
  RegCloseKey(h_Key);
  return i_Error;
}

// The default text value of HKEY_CLASSES_ROOT\qcu_Key; false when missing.
bool b_GetDefault(const std::u16string& qcu_Key, std::u16string* pu_Text)
{
  HKEY h_Key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, qcu_Key.c_str(), 0, KEY_READ, &h_Key) != ERROR_SUCCESS)
    return false;
  uint32_t n_Type = 0;
  uint32_t n_Size = 0;
  // The first query fetches only type and size, so the buffer can be sized before the second one
  // reads the data. Values that are not text count as missing.
  bool b_Found = RegQueryValueExW(h_Key, nullptr, nullptr, &n_Type, nullptr, &n_Size) == ERROR_SUCCESS &&
                 (n_Type == REG_SZ || n_Type == REG_EXPAND_SZ);
  if (b_Found)
  {
    std::u16string u_Data(n_Size / sizeof(char16_t), u'\0');
    b_Found = RegQueryValueExW(h_Key, nullptr, nullptr, &n_Type, reinterpret_cast<uint8_t*>(u_Data.data()), &n_Size) ==
              ERROR_SUCCESS;
    u_Data.resize(n_Size / sizeof(char16_t));
    // The stored size normally includes the terminator, which must not stay in the result: 6 bytes
    // holding "AB" and a zero give 3 units, then "AB". Text stored without a terminator comes
    // through unchanged.
    while (!u_Data.empty() && u_Data.back() == u'\0')
      u_Data.pop_back();
    *pu_Text = std::move(u_Data);
  }
  RegCloseKey(h_Key);
  return b_Found;
}

std::u16string u_ClassKey(const CLSID& qco_Clsid)
{
  return u"CLSID\\" + u_StringFromCLSID(qco_Clsid);
}
}  // namespace

HRESULT CLSIDFromString(std::u16string_view qcu_Text, CLSID* po_Clsid)
{
  // Positions of the hex digit pairs of each byte, in storage order of the
  // three integers and then the eight bytes.
  static constexpr char sac_Pattern[] = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
  // The text must have exactly 38 characters, braces included. With the length fixed, every
  // pattern position can be read without a further bounds check.
  if (qcu_Text.size() != sizeof sac_Pattern - 1)
    return CO_E_CLASSSTRING;
  uint8_t ab_Bytes[16];
  size_t n_Byte = 0;
  for (size_t n = 0; n < qcu_Text.size(); ++n)
  {
    if (sac_Pattern[n] != 'x')
    {
      if (qcu_Text[n] != static_cast<char16_t>(sac_Pattern[n]))
        return CO_E_CLASSSTRING;
      continue;
    }
    // Every run of x in the pattern has an even length, so n + 1 is again a digit position. The
    // extra step at the end of the loop body skips this second digit.
    int i_High = i_HexDigit(qcu_Text[n]);
    int i_Low = i_HexDigit(qcu_Text[n + 1]);
    if (i_High < 0 || i_Low < 0)
      return CO_E_CLASSSTRING;
    ab_Bytes[n_Byte++] = static_cast<uint8_t>(i_High * 16 + i_Low);
    ++n;
  }
  // Built in a local and copied out at the end, so a failed parse leaves the caller's CLSID as it
  // was.
  CLSID o_Id;
  // The text puts the most significant byte first. Shifting the bytes together gives the same
  // integer on any byte order: 00 02 09 06 becomes 0x00020906.
  o_Id.Data1 = static_cast<uint32_t>(ab_Bytes[0]) << 24 | static_cast<uint32_t>(ab_Bytes[1]) << 16 |
               static_cast<uint32_t>(ab_Bytes[2]) << 8 | ab_Bytes[3];
  o_Id.Data2 = static_cast<uint16_t>(ab_Bytes[4] << 8 | ab_Bytes[5]);
  o_Id.Data3 = static_cast<uint16_t>(ab_Bytes[6] << 8 | ab_Bytes[7]);
  for (size_t n = 0; n < 8; ++n)
    o_Id.Data4[n] = ab_Bytes[8 + n];
  *po_Clsid = o_Id;
  return S_OK;
}

std::u16string u_StringFromCLSID(const CLSID& qco_Clsid)
{
  static constexpr char sac_Hex[] = "0123456789ABCDEF";
  std::u16string u_Text = u"{";
  // Writes the highest digit first and keeps leading zeros, so 0x2A with 4 digits becomes "002A".
  // CLSIDFromString needs these fixed widths.
  auto v_Put = [&](uint32_t n_Value, int i_Digits) {
    for (int i = i_Digits - 1; i >= 0; --i)
      u_Text.push_back(static_cast<char16_t>(sac_Hex[(n_Value >> (4 * i)) & 0xF]));
  };
  v_Put(qco_Clsid.Data1, 8);
  u_Text.push_back(u'-');
  v_Put(qco_Clsid.Data2, 4);
  u_Text.push_back(u'-');
  v_Put(qco_Clsid.Data3, 4);
  u_Text.push_back(u'-');
  for (size_t n = 0; n < 8; ++n)
  {
    // The fourth group of the text is the first two bytes of Data4, so the last dash comes before
    // byte 2.
    if (n == 2)
      u_Text.push_back(u'-');
    v_Put(qco_Clsid.Data4[n], 2);
  }
  u_Text.push_back(u'}');
  return u_Text;
}

HRESULT CLSIDFromProgID(std::u16string_view qcu_ProgID, CLSID* po_Clsid)
{
  std::u16string u_Text;
  // An empty name, an unknown ProgID and a stored text that is no CLSID all answer
  // CO_E_CLASSSTRING.
  if (qcu_ProgID.empty() || !b_GetDefault(std::u16string(qcu_ProgID) + u"\\CLSID", &u_Text))
    return CO_E_CLASSSTRING;
  return CLSIDFromString(u_Text, po_Clsid);
}

HRESULT CT_ClassRegistry::shr_RegisterLocalServer(std::u16string_view qcu_ProgID, const CLSID& qco_Clsid,
                                                  std::u16string_view qcu_Program, std::u16string_view qcu_Switches)
{
  if (qcu_ProgID.empty() || qcu_Program.empty())
    return E_INVALIDARG;
  // A program whose path holds a blank is quoted, so the command splits back.
  // Built by appending only: text put before a string is an insert at its
  // start, where GCC 12 at -O3 warns of an overlap that cannot happen.
  const bool b_Quoted = qcu_Program.find(u' ') != std::u16string_view::npos;
  // The program is expected as a bare path without quotes. With "/Automation" as switches, /opt/my
  // app/q becomes "/opt/my app/q" /Automation, the quotes being part of the command.
  std::u16string u_Command;
  if (b_Quoted)
    u_Command += u'"';
  u_Command += qcu_Program;
  if (b_Quoted)
    u_Command += u'"';
  if (!qcu_Switches.empty())
  {
    u_Command += u' ';
    u_Command += qcu_Switches;
  }
  // The first failure stops the sequence and is returned. Entries already written are not rolled
  // back; shr_Unregister can clear them, since it tolerates missing keys.
  int32_t i_Error = i_SetDefault(std::u16string(qcu_ProgID) + u"\\CLSID", u_StringFromCLSID(qco_Clsid));
  if (i_Error == ERROR_SUCCESS)
    i_Error = i_SetDefault(u_ClassKey(qco_Clsid) + u"\\ProgID", qcu_ProgID);
  if (i_Error == ERROR_SUCCESS)
    i_Error = i_SetDefault(u_ClassKey(qco_Clsid) + u"\\LocalServer32", u_Command);
  return hr_FromRegistry(i_Error);
}

HRESULT CT_ClassRegistry::shr_Unregister(std::u16string_view qcu_ProgID, const CLSID& qco_Clsid)
{
  // Subkeys are listed before their parents, because RegDeleteKeyW on Windows does not delete a
  // key that still has subkeys.
  const std::u16string au_Keys[] = {std::u16string(qcu_ProgID) + u"\\CLSID", std::u16string(qcu_ProgID),
                                    u_ClassKey(qco_Clsid) + u"\\ProgID", u_ClassKey(qco_Clsid) + u"\\LocalServer32",
                                    u_ClassKey(qco_Clsid)};
  for (const std::u16string& qcu_Key : au_Keys)
  {
    int32_t i_Error = RegDeleteKeyW(HKEY_CLASSES_ROOT, qcu_Key.c_str());
    // A key that is already gone counts as deleted, so unregistering twice or after a partial
    // registration still succeeds. Any other error ends the loop and leaves the remaining keys in
    // place.
    if (i_Error != ERROR_SUCCESS && i_Error != ERROR_FILE_NOT_FOUND)
      return hr_FromRegistry(i_Error);
  }
  return S_OK;
}

HRESULT CT_ClassRegistry::shr_GetLocalServer(const CLSID& qco_Clsid, std::u16string* pu_Command)
{
  // The output is written only on success. The command comes back exactly as stored, with its
  // quotes and switches, so the caller has to split it.
  return b_GetDefault(u_ClassKey(qco_Clsid) + u"\\LocalServer32", pu_Command) ? S_OK : REGDB_E_CLASSNOTREG;
}
