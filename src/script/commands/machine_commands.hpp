// Handlers of the commands the script machine implements itself.
#pragma once

namespace qalen {

class ScriptMachine;

// Declarations and assignment.
int commandDeclareDoubles(ScriptMachine& m);   // 25
int commandDeclareIntegers(ScriptMachine& m);  // 50
int commandDeclareTexts(ScriptMachine& m);     // 92
int commandAssign(ScriptMachine& m);           // 53

// Control flow.
int commandJump(ScriptMachine& m);         // 42
int commandCall(ScriptMachine& m);         // 43
int commandReturn(ScriptMachine& m);       // 79
int commandBlockStart(ScriptMachine& m);   // 44
int commandBlockBranch(ScriptMachine& m);  // 11
int commandBlockSkip(ScriptMachine& m);    // 45
int commandBlockExit(ScriptMachine& m);    // 46
int commandBlockRepeat(ScriptMachine& m);  // 47
int commandBlockEnd(ScriptMachine& m);     // 48
int commandLoopStart(ScriptMachine& m);    // 55
int commandLoopExit(ScriptMachine& m);     // 56
int commandLoopNext(ScriptMachine& m);     // 57
int commandLoopEnd(ScriptMachine& m);      // 58
int commandLabelTest(ScriptMachine& m);    // 52

// Threads, waits and the frame rate.
int commandThread(ScriptMachine& m);       // 95
int commandThreadEnd(ScriptMachine& m);    // 96
int commandThreadQuery(ScriptMachine& m);  // 97
int commandWait(ScriptMachine& m);         // 104
int commandFrameRate(ScriptMachine& m);    // 28

// The per-command switch table.
int commandSwitches(ScriptMachine& m);  // 14

// Variable utility and information, math, depth projection.
int commandMath(ScriptMachine& m);                 // 60
int commandDepthProjection(ScriptMachine& m);      // 61
int commandVariableUtility(ScriptMachine& m);      // 102
int commandVariableInformation(ScriptMachine& m);  // 103

}  // namespace qalen
