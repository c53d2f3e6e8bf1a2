"""The internal-call registration generator: built rows name their binding, pending rows get a body that
raises a managed exception naming the call, and a malformed manifest is refused."""
import os
import subprocess
import sys
import tempfile
import unittest

GENERATOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Runtime", "Export", "Bindings",
                         "generate_registration.py")


def generate(manifest, folder):
    path = os.path.join(folder, "calls.manifest")
    with open(path, "w", encoding="utf-8") as f:
        f.write(manifest)
    result = subprocess.run([sys.executable, GENERATOR, path, folder], capture_output=True, text=True)
    return result


class RegistrationGenerator(unittest.TestCase):
    def test_pending_rows_raise_and_built_rows_name_their_binding(self):
        with tempfile.TemporaryDirectory() as folder:
            result = generate("NewDynamics\tKreloEngine.Probe::get_a\tProbe_Get_Custom_PropA\tbuilt\n"
                              "NewDynamics\tKreloEngine.Probe::get_b\tProbe_Get_Custom_PropB\tpending\n", folder)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(os.path.join(folder, "ExportNewDynamics.cpp"), encoding="utf-8") as f:
                text = f.read()
        self.assertIn('KRELO_BINDING void Probe_Get_Custom_PropA();', text)
        self.assertIn('{"KreloEngine.Probe::get_a", reinterpret_cast<void const*>(&Probe_Get_Custom_PropA)},', text)
        self.assertIn('void* NotBuilt1() { RaiseNotImplemented("KreloEngine.Probe::get_b"); return nullptr; }', text)
        self.assertIn('{"KreloEngine.Probe::get_b", reinterpret_cast<void const*>(&NotBuilt1)},', text)
        self.assertNotIn("Probe_Get_Custom_PropB", text)
        self.assertIn("int const kEntryCount = 2;", text)

    def test_malformed_rows_are_refused(self):
        for row in ("NewDynamics\tKreloEngine.Probe::get_a\tProbe_A\tmaybe\n",
                    "Elsewhere\tKreloEngine.Probe::get_a\tProbe_A\tbuilt\n",
                    "NewDynamics\tKreloEngine.Probe::get_a\tbuilt\n"):
            with tempfile.TemporaryDirectory() as folder:
                result = generate(row, folder)
            self.assertNotEqual(result.returncode, 0, row)
            self.assertIn("expected", result.stderr, row)


if __name__ == "__main__":
    unittest.main()
