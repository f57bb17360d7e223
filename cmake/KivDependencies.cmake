# Every third-party dependency, found once for the whole tree.

find_package(Qt6 REQUIRED COMPONENTS
  Core Gui Widgets Xml OpenGL OpenGLWidgets Multimedia Core5Compat Network)
find_package(Boost 1.74 REQUIRED COMPONENTS system date_time)
find_package(OpenSSL REQUIRED)
find_package(OpenGL REQUIRED)
find_package(X11 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET
  libavcodec libavformat libavutil libswscale libswresample)

# The benchmarks share test fixtures whose headers include GoogleTest.
if(KIV_BUILD_TESTS OR KIV_BUILD_BENCH)
  find_package(GTest REQUIRED)
endif()
if(KIV_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
