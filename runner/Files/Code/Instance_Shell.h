// Forwarding include: the instance record lives with the instance code (Instance/Instance.h).
#pragma once

#include "Instance/Instance.h"
