#!/usr/bin/env python3
"""Writes the twelve registration functions of the binding groups from the internal-call manifest.

usage: generate_registration.py MANIFEST OUTPUT_FOLDER

Each group gets Export<Table>.cpp: its table of names and functions in manifest order, the registration
function that adds them as internal calls, and a static initialiser that enrols it with the script
host. Pending rows get a body that raises a managed exception naming the call. RegistrationList.cpp
holds the fixed list start-up runs and its installer.
"""
import os
import sys

TABLES = ["BaseClass", "Animations", "Graphics", "GUI", "GUIUtility", "Handles", "Math", "Networking",
          "NewDynamics", "ScriptAssets", "Utils", "iPhoneInput"]


def read_manifest(path):
    rows = {t: [] for t in TABLES}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 4 or fields[0] not in rows or fields[3] not in ("built", "pending"):
                sys.exit("%s:%d: expected 'table<TAB>name<TAB>function<TAB>built|pending'" % (path, number))
            rows[fields[0]].append(fields[1:])
    return rows


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def group_source(table, rows):
    out = ["// Generated from InternalCalls.manifest: the %s binding group's internal calls." % table,
           '#include "Runtime/Export/Bindings/BindingSupport.h"',
           '#include "Runtime/Mono/MonoManager.h"', ""]
    declared = set()
    for name, function, status in rows:
        if status == "built" and function not in declared:
            out.append("KRELO_BINDING void %s();" % function)
            declared.add(function)
    out += ["", "namespace", "{"]
    for index, (name, function, status) in enumerate(rows):
        if status == "pending":
            out.append('void* NotBuilt%d() { RaiseNotImplemented("%s"); return nullptr; }' % (index, name))
    out.append("InternalCallEntry const kEntries[] = {")
    for index, (name, function, status) in enumerate(rows):
        target = function if status == "built" else "NotBuilt%d" % index
        out.append('    {"%s", reinterpret_cast<void const*>(&%s)},' % (name, target))
    if not rows:
        out.append("    {nullptr, nullptr},")
    out.append("};")
    out.append("int const kEntryCount = %d;" % len(rows))
    out += ["} // namespace", "",
            "void Export%s()" % table, "{", "    RegisterInternalCallTable(kEntries, kEntryCount);", "}", "",
            "namespace", "{",
            "struct Enrol%s" % table, "{",
            "    Enrol%s() { MonoManager::SetRegisterInternalCalls(&Export%s); }" % (table, table),
            "} gEnrol%s;" % table, "} // namespace", ""]
    return "\n".join(out)


def list_source():
    out = ["// Generated from InternalCalls.manifest: the fixed list of registration functions start-up runs.",
           '#include "Runtime/Export/Bindings/ScriptBindings.h"', '#include "Runtime/Mono/MonoManager.h"', ""]
    out += ["void Export%s();" % t for t in TABLES]
    out += ["", "namespace", "{",
            "MonoManager::RegisterInternalCallsFunction* const sMonoBindingsRegistration[] = {"]
    out += ["    &Export%s," % t for t in TABLES]
    out += ["};", "} // namespace", "",
            "void InstallScriptBindings()", "{",
            "    SetMonoBindingsRegistration(sMonoBindingsRegistration, %d);" % len(TABLES), "}", ""]
    return "\n".join(out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    rows = read_manifest(sys.argv[1])
    os.makedirs(sys.argv[2], exist_ok=True)
    for table in TABLES:
        write_if_changed(os.path.join(sys.argv[2], "Export%s.cpp" % table), group_source(table, rows[table]))
    write_if_changed(os.path.join(sys.argv[2], "RegistrationList.cpp"), list_source())


if __name__ == "__main__":
    main()
