// Fixture of the sequence tests: a fresh collector world (global object and container) and empty sequence tables.
#pragma once

#include "Code/ObjectTestFixture.h"
#include "Sequence/Sequence_Curves.h"
#include "Sequence/Sequence_Instance.h"
#include "Sequence/Sequence_Sequence.h"

// Values handed to built-ins and properties (the caller frees them).
inline RValue Num(double v)
{
    RValue r;
    r.SetReal(v);
    return r;
}
inline RValue Str(const char* s)
{
    RValue r;
    r.SetString(s);
    return r;
}
inline RValue Obj(QoObjectBase* o)
{
    RValue r;
    Sequence_ObjectValue(o, r);
    return r;
}

class SequenceTest : public ObjectTest
{
  protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        MakeWorld();
        SequencePath_Reset();
    }
    void TearDown() override
    {
        Sequence_FreeAll();
        SequencePath_Reset();
        ObjectTest::TearDown();
    }
};
