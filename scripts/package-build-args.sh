# Sourced by scripts/package and scripts/test, from the top of the checkout:
# sets package_build_args to the CMake arguments of the package's build.
# Debian's hardening flags, as a Debian build uses them; the build type gives
# Debian's -O2 -g (CPack strips the programs), so dpkg-buildflags' own are
# left out. A tree configured with these (the suite's, in scripts/test) can
# be packaged as it is, so the programs shipped are the ones the suite
# tested.
debian_build_flags() {
  DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP="-g -O2" dpkg-buildflags --get "$1"
}
package_build_args=(
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
  "-DCMAKE_CXX_FLAGS=$(debian_build_flags CPPFLAGS) $(debian_build_flags CXXFLAGS)"
  "-DCMAKE_EXE_LINKER_FLAGS=$(debian_build_flags LDFLAGS)"
)
