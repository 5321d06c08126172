# Shared by the start-up measurement scripts (sourced, not run). Expects root, build_dir,
# work and a fail function from the script that sources it.

# Configures and builds the optimized build, as users get it, and the given targets; the
# build's output is shown only when it fails.
build_release_targets() {
    local configure=(-DCMAKE_BUILD_TYPE=Release -DGEARSPAN_BUILD_UI=ON -DGEARSPAN_BUILD_BENCH=ON)
    [[ -e "$build_dir/CMakeCache.txt" ]] || configure+=(-DBUILD_TESTING=OFF)
    if ! { timeout 900 cmake -S "$root" -B "$build_dir" "${configure[@]}" &&
           timeout 900 cmake --build "$build_dir" -j "${JOBS:-6}" --target "$@"; } \
            >"$work/build.log" 2>&1; then
        cat "$work/build.log" >&2
        fail "the Release build failed"
    fi
}
