// Secure map save built-ins: the file and buffer forms.
#include "Buffer/Buffer_Handles.h"
#include "Function/Function_DS.h"
#include "Platform/Console.h"
#include "Support/DS_Secure.h"

// Saves a map to a file or buffer and loads it back through the DsSecure functions, returning
// their status or result as a real. These functions pass the map handle on as a number and do not
// look the map up themselves.
void F_DsMapSecureSave(RValue& result, QoObjectBase*, QoObjectBase*, int argc, RValue* args)
{
    const DsArgs a{args, argc};
    const int32_t map = a.Int(0);
    // 0 when written; -1 when the file could not be written (the previous file is kept).
    result.SetReal(DsSecure_SaveFile(map, a.Text(1)));
}

void F_DsMapSecureLoad(RValue& result, QoObjectBase*, QoObjectBase*, int argc, RValue* args)
{
    result.SetReal(DsSecure_LoadFile(DsArgs{args, argc}.Text(0)));
}

void F_DsMapSecureSaveBuffer(RValue& result, QoObjectBase*, QoObjectBase*, int argc, RValue* args)
{
    const DsArgs a{args, argc};
    const int32_t map = a.Int(0), handle = a.Int(1);
    // The buffer is resolved before any saving starts; a bad handle is logged and returns -1.
    IBuffer* buffer = Buffer_Get(handle);
    if (buffer == nullptr)
    {
        g_MainConsole->Output("Illegal Buffer Index %d\n", handle);
        result.SetReal(-1);
        return;
    }
    result.SetReal(DsSecure_SaveBuffer(map, buffer));
}

void F_DsMapSecureLoadBuffer(RValue& result, QoObjectBase*, QoObjectBase*, int argc, RValue* args)
{
    IBuffer* buffer = Buffer_Get(DsArgs{args, argc}.Int(0));
    // A missing buffer gives -1 without a console line, unlike the save form.
    result.SetReal(buffer ? DsSecure_LoadBuffer(buffer) : -1);
}
