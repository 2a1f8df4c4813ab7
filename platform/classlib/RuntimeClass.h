#pragma once
// Runtime classes in the class library's manner: a class family names each of its classes with a
// constant record (its name, its base's record and, for the classes that can be made by class, how
// one is made), answers GetRuntimeClass with it, and finds a record by name among its own.
//
// Contract
// - Records are constant data of static storage; a family lists its records itself.
// - CreateObject gives a new object the caller owns, or null for a class that is not made by class.

#include <initializer_list>
#include <string_view>

template <class Base>
struct TRuntimeClass {
    const char* name;
    const TRuntimeClass* base;
    Base* (*create)(); // null: not made by class
    Base* CreateObject() const { return create ? create() : nullptr; }
    bool IsDerivedFrom(const TRuntimeClass* other) const {
        for (const TRuntimeClass* c = this; c; c = c->base)
            if (c == other)
                return true;
        return false;
    }
    // The record of that name among the family's, or null.
    static const TRuntimeClass* Find(std::string_view wanted, std::initializer_list<const TRuntimeClass*> family) {
        for (const TRuntimeClass* c : family)
            if (wanted == c->name)
                return c;
        return nullptr;
    }
};
