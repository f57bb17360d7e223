#pragma once

// A device description with every kind of entry the loader knows, and some it
// must pass over (an item without a number, a type without an id, a foreign
// element): loaded by the device description tests and a seed of the
// description fuzz target.

inline constexpr char kSampleDeviceDescription[] = R"(<device name="Recorder 1" icon="tarn">
 <config>
  <item object="cam" view="camSetup" name="Camera setup" icon="gear"/>
  <item view="general" name="General" icon="cog"/>
  <item name="Nothing" icon="x"/>
 </config>
 <types>
  <type id="video" name="Cameras" shortcut="253" configOnly="0"
        liveMask="0110" archMask="" archMask2="">
   <item number="0" name="V0" properties="ptz"/>
   <item number="1" name="V1" properties="ptz audio" configView="camView"/>
   <item number="2" name="V2" properties="a;b"/>
   <item number="3" name="V3"/>
   <item number="x" name="not a number"/>
  </type>
  <type id="relay" name="Relays" configOnly="2" liveMask="" archMask="01" archMask2="x0">
   <item number="0" name="R0" properties=""/>
   <item number="1" name="R1" properties=""/>
  </type>
  <type name="no id" liveMask="1"/>
  <other/>
 </types>
 <accessRights>
  <right type="admin" text="yes"/>
  <right text="nameless"/>
 </accessRights>
</device>)";
