#!/usr/bin/env python3
"""The demo's picture packing step: members named as the engine looks them up, the mask-right
marker honoured, only changed pictures converted again, and a clear refusal of a clash or a
stray file that leaves the last good archive in place.

    pack_pictures_test.py PACK_PICTURES_PY KESTRA_TOOL
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

PACK, TOOL = sys.argv[1], sys.argv[2]


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class PackPicturesTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="pack-pictures-")
        self.stage = os.path.join(self.dir, "cwp")
        self.archive = os.path.join(self.dir, "game", "cg", "v2_gra.pck")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def generator(self, name, pictures, masks=()):
        """A generator's output folder holding pictures {name: (w, h)}."""
        out = os.path.join(self.dir, name)
        os.makedirs(out, exist_ok=True)
        for picture, size in pictures.items():
            mode = "RGBA" if picture in masks else "RGB"
            Image.new(mode, size, (10, 20, 30, 128)[: len(mode)]).save(
                os.path.join(out, picture + ".png"))
            if picture in masks:
                open(os.path.join(out, picture + ".mask-right"), "w").close()
        return out

    def pack(self, *folders):
        return subprocess.run([sys.executable, PACK, "--tool", TOOL, "--stage", self.stage,
                               "--archive", self.archive] + list(folders),
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    def members(self):
        listing = subprocess.run([TOOL, "list", self.archive], stdout=subprocess.PIPE,
                                 text=True, check=True).stdout
        return sorted(line.split("\t")[0] for line in listing.splitlines())

    def width_of(self, member, mask):
        png = os.path.join(self.dir, member + ".png")
        args = [TOOL, "png", os.path.join(self.stage, member + ".cwp"), png]
        subprocess.run(args + (["--mask-right"] if mask else []), check=True, stdout=subprocess.DEVNULL)
        return Image.open(png).size[0]

    def test_members_are_named_as_the_engine_asks_and_masks_double_the_width(self):
        system = self.generator("make_system", {"p_title_b": (8, 6), "plogo": (4, 4)})
        story = self.generator("make_story", {"ch_mina": (6, 10)}, masks={"ch_mina"})
        done = self.pack(system, story)
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertEqual(self.members(), ["ch_mina.cwp", "p_title_b.cwp", "plogo.cwp"])
        self.assertEqual(self.width_of("ch_mina", True), 6)
        with open(os.path.join(self.stage, "ch_mina.cwp"), "rb") as f:
            self.assertEqual(f.read(4), b"CWDP")
        # The PNG back with its mask in the right half is twice as wide without --mask-right.
        self.assertEqual(self.width_of("p_title_b", False), 8)
        raw = os.path.join(self.dir, "raw.png")
        subprocess.run([TOOL, "png", os.path.join(self.stage, "ch_mina.cwp"), raw], check=True,
                       stdout=subprocess.DEVNULL)
        self.assertEqual(Image.open(raw).size, (12, 10))

    def test_only_changed_pictures_are_converted_and_dropped_ones_leave(self):
        system = self.generator("make_system", {"a": (4, 4), "b": (4, 4)})
        self.assertEqual(self.pack(system).returncode, 0)
        self.assertIn("(0 converted)", self.pack(system).stdout)
        os.remove(os.path.join(system, "b.png"))
        later = os.path.getmtime(os.path.join(self.stage, "a.cwp")) + 5
        os.utime(os.path.join(system, "a.png"), (later, later))
        done = self.pack(system)
        self.assertIn("1 pictures (1 converted)", done.stdout)
        self.assertEqual(self.members(), ["a.cwp"])

    def test_clashes_and_stray_files_are_refused_and_the_archive_stays(self):
        good = self.generator("make_system", {"p_cg": (4, 4)})
        self.assertEqual(self.pack(good).returncode, 0)
        before = read_bytes(self.archive)
        cases = [
            ("make_other", {"P_CG": (4, 4)}, None, "both draw the picture"),
            ("make_notes", {"x": (4, 4)}, "notes.txt", "generators write NAME.png files"),
            ("make_marker", {"y": (4, 4)}, "z.mask-right", "without z.png"),
            ("make_space", {"bad name": (4, 4)}, None, "picture names are letters"),
        ]
        for name, pictures, extra, message in cases:
            with self.subTest(name):
                other = self.generator(name, pictures)
                if extra:
                    open(os.path.join(other, extra), "w").close()
                done = self.pack(good, other)
                self.assertEqual(done.returncode, 1, done.stdout)
                self.assertIn(message, done.stdout)
                self.assertEqual(read_bytes(self.archive), before)
                shutil.rmtree(other)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
