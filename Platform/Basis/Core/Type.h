// Run-time type records of polymorphic classes.
//
// Every polymorphic class of the system has one CT_Type: its class name, the
// size of its objects, the type of its base class and a static prototype
// object. Objects answer three queries through virtual functions:
//   vpcco_GetType()   the object's own type record;
//   vpv_IsA(type)     the object itself when `type` is exactly its class, else null;
//   vpv_IsKindOf(type) the object converted to `type` when `type` is its class
//                     or one of its bases, else null.
// spcco_GetType() is the static form of the first. Single inheritance is the
// rule; a type still converts through every base link with the conversion
// function its record holds, so a base that is not at offset 0 works too.
//
// Type records are constant-initialised (constexpr constructor, constinit
// definition), so they are valid before any static constructor runs and the
// order of static initialisation across files never matters for them. Only
// the prototype pointer changes at run time, set once by the prototype's
// constructor. Reading a record is thread-safe; setting prototypes belongs to
// module start-up.
//
// Declaring a class:
//   class CT_Shape {               // a root of a hierarchy
//     QLX_TYPE_ROOT(CT_Shape)
//   public: virtual ~CT_Shape(); ...
//   };
//   class CT_Circle : public CT_Shape {
//     QLX_TYPE(CT_Circle)
//   ...
//   };
// and in the class's source file:
//   QLX_DEFINE_TYPE_ROOT(CT_Shape)
//   QLX_DEFINE_TYPE(CT_Circle, CT_Shape)
// The macros put the three queries first among the virtual functions, so a
// root class declares QLX_TYPE_ROOT before its destructor.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstddef>

class QLX_BASIS_API CT_Type
{
public:
  // Converts a pointer to an object of this type into a pointer to its base.
  using pf_ToBase = void* (*)(void*);

  constexpr CT_Type(const char* qccz_Name, size_t n_ObjectSize, const CT_Type* pcco_Base = nullptr,
                    pf_ToBase pf_Cast = nullptr)
    : m_qccz_Name(qccz_Name), m_n_ObjectSize(n_ObjectSize), m_pcco_Base(pcco_Base), m_pf_ToBase(pf_Cast)
  {
  }
  CT_Type(const CT_Type&) = delete;
  CT_Type& operator=(const CT_Type&) = delete;

  const char* qccz_GetName() const { return m_qccz_Name; }
  size_t n_GetObjectSize() const { return m_n_ObjectSize; }
  const CT_Type* pcco_GetBase() const { return m_pcco_Base; }

  // True when `pcco_Other` is this type or one of its bases.
  bool b_IsKindOf(const CT_Type* pcco_Other) const;

  // Converts `pv_Object`, an object whose type is this one, to `pcco_Target`
  // by following the base links. Null when the target is not this type or a
  // base of it, or when the object is null.
  void* pv_CastTo(void* pv_Object, const CT_Type* pcco_Target) const;

  // The static prototype object of the class; null until its constructor has
  // registered it. The prototype constructor calls v_SetPrototype(this).
  void* pv_GetPrototype() const { return m_pv_Prototype; }
  void v_SetPrototype(void* pv_Prototype) { m_pv_Prototype = pv_Prototype; }

private:
  const char* m_qccz_Name;
  size_t m_n_ObjectSize;
  const CT_Type* m_pcco_Base;
  pf_ToBase m_pf_ToBase;
  void* m_pv_Prototype = nullptr;
};

// The object as a T when T is exactly its class, else null: the typed form
// of vpv_IsA.
template <class T, class Object>
T* pco_IsA(const Object* pcco_Object)
{
  return static_cast<T*>(pcco_Object->vpv_IsA(T::spcco_GetType()));
}

// The conversion a type record keeps for its base link.
template <class Derived, class Base>
void* pv_TypeToBase(void* pv_Object)
{
  return static_cast<Base*>(static_cast<Derived*>(pv_Object));
}

#define QLX_TYPE_ROOT(Class)                                                                                           \
public:                                                                                                                \
  static CT_Type sco_Type;                                                                                             \
  static const CT_Type* spcco_GetType()                                                                                \
  {                                                                                                                    \
    return &sco_Type;                                                                                                  \
  }                                                                                                                    \
  virtual const CT_Type* vpcco_GetType() const                                                                         \
  {                                                                                                                    \
    return &sco_Type;                                                                                                  \
  }                                                                                                                    \
  virtual void* vpv_IsA(const CT_Type* pcco_Type) const                                                                \
  {                                                                                                                    \
    return pcco_Type == &sco_Type ? const_cast<Class*>(this) : nullptr;                                                \
  }                                                                                                                    \
  virtual void* vpv_IsKindOf(const CT_Type* pcco_Type) const                                                           \
  {                                                                                                                    \
    return sco_Type.pv_CastTo(const_cast<Class*>(this), pcco_Type);                                                    \
  }                                                                                                                    \
                                                                                                                       \
private:

#define QLX_TYPE(Class)                                                                                                \
public:                                                                                                                \
  static CT_Type sco_Type;                                                                                             \
  static const CT_Type* spcco_GetType()                                                                                \
  {                                                                                                                    \
    return &sco_Type;                                                                                                  \
  }                                                                                                                    \
  const CT_Type* vpcco_GetType() const override                                                                        \
  {                                                                                                                    \
    return &sco_Type;                                                                                                  \
  }                                                                                                                    \
  void* vpv_IsA(const CT_Type* pcco_Type) const override                                                               \
  {                                                                                                                    \
    return pcco_Type == &sco_Type ? const_cast<Class*>(this) : nullptr;                                                \
  }                                                                                                                    \
  void* vpv_IsKindOf(const CT_Type* pcco_Type) const override                                                          \
  {                                                                                                                    \
    return sco_Type.pv_CastTo(const_cast<Class*>(this), pcco_Type);                                                    \
  }                                                                                                                    \
                                                                                                                       \
private:

#define QLX_DEFINE_TYPE_ROOT(Class) constinit CT_Type Class::sco_Type{#Class, sizeof(Class)};

#define QLX_DEFINE_TYPE(Class, Base)                                                                                   \
  constinit CT_Type Class::sco_Type{#Class, sizeof(Class), &Base::sco_Type, &pv_TypeToBase<Class, Base>};
