// The two exports by which the program tells whether a dialog-language
// module was made for it (GUI/Panes/Localize.h). The build gives the
// values; the tests build modules with wrong ones.
#ifndef QUELIX_LNG_VERSION
#define QUELIX_LNG_VERSION "1.0"
#endif
#ifndef QUELIX_LNG_BUILD
#define QUELIX_LNG_BUILD 1
#endif

#ifndef QUELIX_LNG_NO_VERSION_EXPORT
extern "C" __attribute__((visibility("default"))) const char* sqccz_GetVersion()
{
  return QUELIX_LNG_VERSION;
}
#endif

#ifndef QUELIX_LNG_NO_BUILD_EXPORT
extern "C" __attribute__((visibility("default"))) unsigned sn_GetBuildNumber()
{
  return QUELIX_LNG_BUILD;
}
#endif
