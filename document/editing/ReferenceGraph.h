#pragma once
// The reference graph walked whole: every object reachable from an object
// through references, and every object from which an object can be reached,
// however long the chains and whatever cycles they hold.
//
// The document's own questions (DependsOn, CollectReferences, the dependents
// set and invalidation) stop 101 nested calls deep, so that they end fast on
// any document; these walks have no such bound and so answer for the whole
// graph, in time that grows with the size of the graph. They follow the same
// relation (ghosts, ghost factors, reference numbers and target lists) and
// change nothing in the document.
#include "foundation/maps/Map.h"

class CQDXCtrl;
class QDXObject;

// Adds every name the object references, transitively, to map, each with the
// Name text of a factor that references it: the names its factors give (only
// its enabled ones, and the enabled ones of the objects they ghost, with
// onlyEnabled) and those of each named object in turn. The object's own name
// is among them when it lies on a cycle; "_PrevObject" gives the empty name.
void CollectAllReferences(QDXObject& object, CMapSingle<const char*, 64, 32>& map, bool onlyEnabled);

// Adds every object that uses the named object, and in turn every object that
// uses one of those, to set under its name: the objects for which
// CollectAllReferences would list the name.
void CollectAllDependents(CQDXCtrl& document, const char* name, CMapSingle<QDXObject*, 64, 32>& set,
                          bool onlyEnabled);
