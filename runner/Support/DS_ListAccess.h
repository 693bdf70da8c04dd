// What the collision list forms use of ds_list: whether a list exists and appending a value to it. Scaffolding
// until the data-structure subsystem is built: the default knows no list and says once that ds_list is missing.
#pragma once

#include <cstdint>

struct RValue;

class DsListAccess
{
  public:
    virtual ~DsListAccess() = default;
    virtual bool Exists(int32_t list) = 0;
    // Appends a copy of the value.
    virtual void Append(int32_t list, const RValue& value) = 0;
};

// The implementation in force; null restores the missing-ds_list default.
DsListAccess& DsList_Access();
void DsList_InstallAccess(DsListAccess* access);

inline bool DsList_Exists(int32_t list)
{
    return DsList_Access().Exists(list);
}
inline void DsList_Append(int32_t list, const RValue& value)
{
    DsList_Access().Append(list, value);
}
