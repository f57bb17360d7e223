#pragma once

class IfApp;
class IfSchedulerItemFactory;

// Fills the catalogue with the core's six groups ("inputs", "outputs",
// "time", "ptz", "system", "video") and twenty item types: eight events,
// the eight conditions of the same classes and four actions. Every item the
// catalogue makes gets `app`. Run once by the core application while it is
// built, after the message allocators and object factories are registered.
void registerCoreSchedulerItems(IfSchedulerItemFactory *factory, IfApp *app);
