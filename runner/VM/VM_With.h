// The `with` statement of compiled code: the iterator and its three calls. Instances come from the room, object and
// pending-list walks of the instance subsystem (Instance/Instance_Walk.h).
#pragma once

#include <cstdint>

struct RValue;
class QoObjectBase;
class CInstance;

// Kept on the compiled function's stack for one `with` statement. The list starts with a null pointer and holds the
// instances still to visit; VM_WithNext takes them from the end backwards.
struct WithIterator
{
    QoObjectBase* savedSelf;
    QoObjectBase* savedOther;
    QoObjectBase** list;   // a list block of the with runtime, null when none was made
    QoObjectBase** cursor; // just after the next pointer to take
};

// Prepares the iteration and sets self and other for the first run of the body. Returns how often the body will
// run (> 0), 0 for none, -1 for targets that never iterate (noone, global, undefined). Targets: -1 self, -2 other,
// -3 all, object indices, instance ids from 100000, struct values. Other kinds report "invalid with reference".
int VM_WithBegin(WithIterator* iterator, QoObjectBase** self, QoObjectBase** other, const RValue* target);
// Moves self to the next instance; false when the iteration is over. Other stays the self outside the statement.
bool VM_WithNext(WithIterator* iterator, QoObjectBase** self);
// Gives the list back and restores self and other. Called after every VM_WithBegin, whatever it returned.
void VM_WithEnd(WithIterator* iterator, QoObjectBase** self, QoObjectBase** other);

// The live instances (none of the flags destroyed, deactivated, pending destroy) of an object and of the objects
// derived from it, also those still pending creation or activation, each once. With three or more the body sees the
// pending activations first, then the pending creations, then the object's list from its end to its start; two are
// visited the other way round, in collection order.
int With_CollectObjectInstances(WithIterator* iterator, QoObjectBase** self, QoObjectBase** other, int32_t objectIndex);

// The first instance of a target id (self, other, object index, instance id), or null.
QoObjectBase* VM_GetTargetInstance(QoObjectBase* self, QoObjectBase* other, int32_t target);
