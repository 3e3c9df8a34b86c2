## The Windows plug-ins named by OSC_STANDIN_PLUGINS, run under Wine through
## the stand-in host (tests/windows), on release_cases:
##   windows_cases (file)          saves their results to FILE
##   windows_cases (file, want)    and fails unless they equal those in WANT
function windows_cases (file, want)
  r = release_cases (@oscstep, @oscpeaks);
  save ("-binary", file, "r");
  if (nargin == 2)
    got = r;
    load (want, "r");
    assert (numel (got), numel (r));
    for i = 1:numel (r)
      assert (isequal (got{i}, r{i}), "case %d differs from the built Windows plug-ins", i);
    endfor
    printf ("%d cases: the zip's plug-ins give the built ones' bits under Wine\n", numel (r));
  endif
endfunction
