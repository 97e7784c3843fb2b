/*
 * Checks the run-time type records that the QLX_TYPE macros give a class, and the hooks that run
 * at startup and exit. Three classes form a chain and a fourth stands apart, so questions put to
 * an object or to its type record can be answered both ways. The hook tests share one trace
 * vector, to which each hook function appends a line; a test clears it first, then compares the
 * whole sequence.
 */
#include "Platform/Basis/Core/Init.h"
#include "Platform/Basis/Core/Type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class CT_Animal
{
  QLX_TYPE_ROOT(CT_Animal)
public:
  CT_Animal() = default;
  virtual ~CT_Animal() = default;
};

class CT_Mammal : public CT_Animal
{
  QLX_TYPE(CT_Mammal)
};

// A second base before the typed one puts the CT_Animal part away from offset 0.
struct st_Padding
{
  virtual ~st_Padding() = default;
  long n_Padding = 0;
};

class CT_Dog : public st_Padding, public CT_Mammal
{
  QLX_TYPE(CT_Dog)
};

class CT_Stone
{
  QLX_TYPE_ROOT(CT_Stone)
public:
  virtual ~CT_Stone() = default;
};
}  // namespace

QLX_DEFINE_TYPE_ROOT(CT_Animal)
QLX_DEFINE_TYPE(CT_Mammal, CT_Animal)
QLX_DEFINE_TYPE(CT_Dog, CT_Mammal)
QLX_DEFINE_TYPE_ROOT(CT_Stone)

TEST(Type, RecordsNameSizeAndBase)
{
  EXPECT_STREQ(CT_Dog::spcco_GetType()->qccz_GetName(), "CT_Dog");
  EXPECT_EQ(CT_Dog::spcco_GetType()->n_GetObjectSize(), sizeof(CT_Dog));
  EXPECT_EQ(CT_Dog::spcco_GetType()->pcco_GetBase(), CT_Mammal::spcco_GetType());
  EXPECT_EQ(CT_Animal::spcco_GetType()->pcco_GetBase(), nullptr);
}

TEST(Type, IsAAndIsKindOfThroughThreeLevels)
{
  CT_Dog o_Dog;
  // The calls below go through the root pointer, so they must find the real class by virtual
  // dispatch.
  CT_Animal* pco_Animal = &o_Dog;
  struct st_Case
  {
    const CT_Type* pcco_Type;
    bool b_IsA;
    // Kept as a raw address, so a result pointing at the wrong part of the object fails the
    // comparison.
    void* pv_KindOf;
  };
  // vpv_IsA accepts the exact class alone, while vpv_IsKindOf also accepts a base and returns the
  // address of that base's part. For CT_Mammal the dog thus gives null from the first and its
  // mammal part from the second. An unrelated or null type gives null from both.
  const st_Case ao_Cases[] = {
    {CT_Dog::spcco_GetType(), true, static_cast<CT_Dog*>(&o_Dog)},
    {CT_Mammal::spcco_GetType(), false, static_cast<CT_Mammal*>(&o_Dog)},
    {CT_Animal::spcco_GetType(), false, static_cast<CT_Animal*>(&o_Dog)},
    {CT_Stone::spcco_GetType(), false, nullptr},
    {nullptr, false, nullptr},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    const char* qccz_Name = o_Case.pcco_Type ? o_Case.pcco_Type->qccz_GetName() : "null";
    EXPECT_EQ(pco_Animal->vpv_IsA(o_Case.pcco_Type) != nullptr, o_Case.b_IsA) << qccz_Name;
    EXPECT_EQ(pco_Animal->vpv_IsKindOf(o_Case.pcco_Type), o_Case.pv_KindOf) << qccz_Name;
  }
  EXPECT_EQ(pco_Animal->vpcco_GetType(), CT_Dog::spcco_GetType());
  // The CT_Animal part of a dog is not at the dog's own address.
  EXPECT_NE(static_cast<void*>(pco_Animal), static_cast<void*>(&o_Dog));
}

TEST(Type, BaseObjectIsNotKindOfDerived)
{
  CT_Mammal o_Mammal;
  EXPECT_EQ(o_Mammal.vpv_IsKindOf(CT_Dog::spcco_GetType()), nullptr);
  EXPECT_EQ(o_Mammal.vpv_IsKindOf(CT_Animal::spcco_GetType()), static_cast<CT_Animal*>(&o_Mammal));
  EXPECT_TRUE(CT_Dog::spcco_GetType()->b_IsKindOf(CT_Animal::spcco_GetType()));
  EXPECT_FALSE(CT_Animal::spcco_GetType()->b_IsKindOf(CT_Dog::spcco_GetType()));
}

namespace
{
std::vector<std::string> ao_Trace;
void v_InitA()
{
  ao_Trace.push_back("init A");
}
void v_InitB()
{
  ao_Trace.push_back("init B");
}
void v_ExitA()
{
  ao_Trace.push_back("exit A");
}
void v_ExitB()
{
  ao_Trace.push_back("exit B");
}
}  // namespace

TEST(Init, ModuleHooksRunInTableOrderAndExitInReverse)
{
  // The middle entry has neither function: it must be passed over in both directions without a
  // trace line.
  static const st_StartupHook sast_Hooks[] = {
    {"A", &v_InitA, &v_ExitA},
    {"none", nullptr, nullptr},
    {"B", &v_InitB, &v_ExitB},
  };
  ao_Trace.clear();
  {
    // The inner block ends this object's life, which is what runs the exit hooks, B before A.
    CT_ModuleStartup o_Startup("test", sast_Hooks);
    EXPECT_EQ(ao_Trace, (std::vector<std::string>{"init A", "init B"}));
  }
  EXPECT_EQ(ao_Trace, (std::vector<std::string>{"init A", "init B", "exit B", "exit A"}));
}

TEST(Init, InitRunsAtOnceAndExitOnDestruction)
{
  ao_Trace.clear();
  CT_Init o_Init("A", "v_InitA", &v_InitA);
  // A null function is accepted and adds nothing to the trace.
  CT_Init o_Null(nullptr);
  EXPECT_EQ(ao_Trace, (std::vector<std::string>{"init A"}));
  {
    CT_Exit o_Exit("B", "v_ExitB", &v_ExitB);
  }
  EXPECT_EQ(ao_Trace, (std::vector<std::string>{"init A", "exit B"}));
}
