## Bad input for the plug-ins: every argument position against every kind of
## array Octave can pass, the special values, and wrong argument and output
## counts. Each case either computes what the plug-ins document (checked: the
## shapes, the NaN and zero outcomes, and bit for bit, NaN by class, against
## the core run without the host on the values the plug-in is documented to
## read) or is refused with its message; after every case every plug-in must
## still answer a good call with the same bits as before the first case.
## A computed case also shows the warnings the plug-ins give (the last one
## is checked): oscspectra:columnList for a list or record of more than one
## row, oscspectra:unstableStep for an oscstep step past the stability limit;
## a refused case shows none.
## Prints one line per case with what it got, and returns 0 when every case
## got what it should, 1 otherwise.
function status = bad_input_suite ()
  cases = [kind_cases(), literal_cases(), step_special_cases(), ...
           peaks_special_cases(), count_cases(), order_cases(), ...
           rotd_kind_cases(), rotd_count_cases(), rotd_special_cases(), ...
           measures_kind_cases(), measures_count_cases(), measures_special_cases()];
  cases = [cases, spectra_cases(cases)];
  [step_probe, peaks_probe, rotd_probe, measures_probe] = probes ();
  step_before = cell (1, 3);
  [step_before{:}] = oscstep (step_probe{:});
  peaks_before = oscpeaks (peaks_probe{:});
  rotd_before = rotdpeaks (rotd_probe{:});
  spectra_before = responsepeaks (peaks_probe{:});
  measures_before = motionmeasures (measures_probe{:});

  failed = 0;
  printf ("%4s  %-8s  %-52s  %s\n", "case", "plug-in", "input", "got");
  for k = 1:numel (cases)
    c = cases{k};
    [outs, msg] = invoke (c);
    problem = judge (c, outs, msg);
    ## The session survives and the next good call still gets the same bits.
    after = cell (1, 3);
    [after{:}] = oscstep (step_probe{:});
    if (! isequal (bits (after), bits (step_before))
        || ! isequal (bits ({oscpeaks(peaks_probe{:})}), bits ({peaks_before}))
        || ! isequal (bits ({rotdpeaks(rotd_probe{:})}), bits ({rotd_before}))
        || ! isequal (bits ({responsepeaks(peaks_probe{:}).SA}), bits ({spectra_before.SA}))
        || ! isequal (bits (struct2cell (motionmeasures (measures_probe{:}))),
                      bits (struct2cell (measures_before))))
      problem = [problem " | a good call changed afterwards"];
    endif
    if (isempty (msg))
      got = ["computed " shapes(outs)];
    else
      got = ["refused: " msg];
    endif
    if (isempty (problem))
      verdict = "ok";
    else
      verdict = ["FAIL: " problem];
      failed += 1;
    endif
    printf ("%4d  %-8s  %-52s  %s  [%s]\n", k, c.fn, c.what, got, verdict);
  endfor
  printf ("%d passed, %d failed\n", numel (cases) - failed, failed);
  status = double (failed > 0);
endfunction

## The good calls every case is followed by.
function [step_probe, peaks_probe, rotd_probe, measures_probe] = probes ()
  t = (0:29) * 0.01;
  p = sin (9 * t) .* exp (-t) + 0.1 * cos (31 * t);
  step_probe = {0.01, 0.05, 0.5, p};
  peaks_probe = {0.01, [0.02, 0.05], [0.1, 0.5, 1], p};
  rotd_probe = {0.01, [0.02, 0.05], [0.1, 0.5, 1], p, 0.6 * p(end:-1:1), [50, 100]};
  measures_probe = {0.01, p, 0.6 * p(end:-1:1), [50, 100]};
endfunction

## ----------------------------------------------------------------------
## The cases. Each is a struct: fn, what, args, nout, and either want (the
## refusal message, without the "fn: " Octave puts in front) or read (the
## plain values the plug-in is documented to read, for a computed case), an
## optional check of a documented outcome, and an optional call written out
## (thunk) in place of fn(args{:}).

function c = refused (fn, what, args, nout, want)
  c = struct ("fn", fn, "what", what, "args", {args}, "nout", nout,
              "want", want, "read", {{}}, "check", [], "thunk", []);
endfunction

function c = computed (fn, what, args, read, check)
  if (nargin < 5)
    check = [];
  endif
  nout = ifelse_ (strcmp (fn, "oscstep"), 3, 1);
  c = struct ("fn", fn, "what", what, "args", {args}, "nout", nout,
              "want", "", "read", {read}, "check", check, "thunk", []);
endfunction

function v = ifelse_ (cond, a, b)
  if (cond)
    v = a;
  else
    v = b;
  endif
endfunction

## The kinds of array, with what each is as a scalar and as a list: a scalar
## passes when it is a double, not complex, with one element (sparse
## included); a list must be a full real double array with at least one row
## unless it has no columns. A list counts the product of its trailing
## dimensions, and uses that many values in stored order.
function kinds = array_kinds ()
  row = [0.3, 0.1, -0.2, 0.5, 0.05];
  kinds = {
    "double 1x1",                 0.3,                      true,  "ok"
    "double 1x1 zero",            0,                        true,  "ok"
    "single 1x1",                 single(0.3),              false, "type"
    "int8 1x1",                   int8(1),                  false, "type"
    "uint8 1x1",                  uint8(1),                 false, "type"
    "int16 1x1",                  int16(1),                 false, "type"
    "uint16 1x1",                 uint16(1),                false, "type"
    "int32 1x1",                  int32(1),                 false, "type"
    "uint32 1x1",                 uint32(1),                false, "type"
    "int64 1x1",                  int64(1),                 false, "type"
    "uint64 1x1",                 uint64(1),                false, "type"
    "logical 1x1",                true,                     false, "type"
    "logical 2x2",                true(2),                  false, "type"
    "char 1x1",                   "a",                      false, "type"
    "char row",                   "abc",                    false, "type"
    "char empty",                 "",                       false, "type"
    "complex 1x1",                0.3 + 0.1i,               false, "type"
    "complex, zero imaginary",    complex(0.3, 0),          false, "type"
    "complex row",                row + 1i,                 false, "type"
    "sparse 1x1",                 sparse(0.3),              true,  "type"
    "sparse 1x1, no nonzero",     sparse(0),                true,  "type"
    "sparse row",                 sparse([0.3, 0, 0.5]),    false, "type"
    "sparse complex 1x1",         sparse(0.3 + 0.1i),       false, "type"
    "sparse logical 1x1",         sparse(true),             false, "type"
    "sparse 0x0",                 sparse([]),               false, "type"
    "single row",                 single(row),              false, "type"
    "int32 row",                  int32([1, 2, 3]),         false, "type"
    "single empty",               single([]),               false, "type"
    "cell 1x1",                   {0.3},                    false, "type"
    "cell empty",                 {},                       false, "type"
    "struct 1x1",                 struct("x", 0.3),         false, "type"
    "struct 1x2",                 struct("x", {1, 2}),      false, "type"
    "function handle",            @sin,                     false, "type"
    "classdef object",            containers.Map(),         false, "type"
    "range 0:0.25:1",             0:0.25:1,                 false, "ok"
    "range decreasing",           1:-0.25:0,                false, "ok"
    "diagonal matrix 3x3",        0.5 * eye(3),             false, "ok"
    "permutation matrix 3x3",     eye(3)([2, 3, 1], :),     false, "ok"
    "lazy index (find)",          find([1, 0, 1, 1]),       false, "ok"
    "double 0x0",                 [],                       false, "ok"
    "double 1x0",                 zeros(1, 0),              false, "ok"
    "double 3x0",                 zeros(3, 0),              false, "ok"
    "double 0x3",                 zeros(0, 3),              false, "norows"
    "double 0x1",                 zeros(0, 1),              false, "norows"
    "N-d 2x0x3",                  zeros(2, 0, 3),           false, "ok"
    "N-d 1x1x0",                  zeros(1, 1, 0),           false, "ok"
    "N-d 0x2x3",                  zeros(0, 2, 3),           false, "norows"
    "row 1x5",                    row,                      false, "ok"
    "column 5x1",                 row.',                    false, "ok"
    "matrix 2x3",                 [0.3, 0.1, 0.5; 0.2, 0.05, 0.7], false, "ok"
    "N-d 2x2x3",                  reshape((1:12) / 13, 2, 2, 3), false, "ok"
    "N-d 1x3x2",                  reshape((1:6) / 7, 1, 3, 2), false, "ok"
    "N-d 1x1x2",                  cat(3, 0.3, 0.5),         false, "ok"
  };
endfunction

## What a list reads: the first (product of trailing dimensions) stored values.
function r = list_read (x)
  sz = size (x);
  n = prod (sz(2:end));
  r = reshape (double (x(1:n)), 1, n);
endfunction

function cases = kind_cases ()
  ordinal = {"First", "Second", "Third", "Fourth"};
  kinds = array_kinds ();
  [step_probe, peaks_probe] = probes ();
  cases = {};
  for fn = {"oscstep", "oscpeaks"}
    fn = fn{1};
    if (strcmp (fn, "oscstep"))
      good = step_probe;
      nscalars = 3;
    else
      good = peaks_probe;
      nscalars = 1;
    endif
    nout = ifelse_ (strcmp (fn, "oscstep"), 3, 1);
    for pos = 1:4
      for k = 1:rows (kinds)
        [label, value, scalar_ok, list_outcome] = kinds{k, :};
        args = good;
        args{pos} = value;
        what = sprintf ("arg %d = %s", pos, label);
        read = good;
        if (pos <= nscalars)
          if (scalar_ok)
            read{pos} = double (full (value(1)));
            cases{end+1} = computed (fn, what, args, read);
          else
            cases{end+1} = refused (fn, what, args, nout, "First input argument must be a scalar.");
          endif
        else
          switch (list_outcome)
            case "ok"
              read{pos} = list_read (value);
              cases{end+1} = computed (fn, what, args, read);
            case "type"
              cases{end+1} = refused (fn, what, args, nout,
                                      [ordinal{pos} " input argument must be a real double array."]);
            case "norows"
              cases{end+1} = refused (fn, what, args, nout,
                                      [ordinal{pos} " input argument has columns but no rows."]);
          endswitch
        endif
      endfor
    endfor
  endfor
endfunction

## [], '' and "" written in a call reach the plug-in as Octave's null arrays,
## not as the ordinary empty arrays that the table above passes from a cell.
function cases = literal_cases ()
  [s, q] = probes ();
  p = s{4};
  zetas = q{2};
  periods = q{3};
  scalar = "First input argument must be a scalar.";
  cases = {
    refused("oscstep", "literal [] as dt", {}, 3, scalar),          @() oscstep([], 0.05, 0.5, p)
    refused("oscstep", "literal '' as zeta", {}, 3, scalar),        @() oscstep(0.01, '', 0.5, p)
    refused("oscstep", "literal \"\" as T", {}, 3, scalar),         @() oscstep(0.01, 0.05, "", p)
    computed("oscstep", "literal [] as record", {}, {0.01, 0.05, 0.5, zeros(1, 0)}), ...
      @() oscstep(0.01, 0.05, 0.5, [])
    refused("oscstep", "literal '' as record", {}, 3, ...
            "Fourth input argument must be a real double array."), @() oscstep(0.01, 0.05, 0.5, '')
    refused("oscpeaks", "literal [] as dt", {}, 1, scalar),         @() oscpeaks([], zetas, periods, p)
    computed("oscpeaks", "literal [] as zetas", {}, {0.01, zeros(1, 0), periods, p}), ...
      @() oscpeaks(0.01, [], periods, p)
    computed("oscpeaks", "literal [] as periods", {}, {0.01, zetas, zeros(1, 0), p}), ...
      @() oscpeaks(0.01, zetas, [], p)
    computed("oscpeaks", "literal [] as record", {}, {0.01, zetas, periods, zeros(1, 0)}), ...
      @() oscpeaks(0.01, zetas, periods, [])
    refused("oscpeaks", "literal \"\" as periods", {}, 1, ...
            "Third input argument must be a real double array."), @() oscpeaks(0.01, zetas, "", p)
  };
  for k = 1:rows (cases)
    cases{k, 1}.thunk = cases{k, 2};
  endfor
  cases = cases(:, 1).';
endfunction

## oscstep: the special values of each argument, each computed as it comes.
function cases = step_special_cases ()
  [probe] = probes ();
  [dt, zeta, T, p] = probe{:};
  tiny = 5e-324;
  cases = {};
  for x = {NaN, Inf, -Inf, 0, -0, -0.01, 1e-300, 1e300, realmin, tiny, realmax}
    cases{end+1} = computed ("oscstep", sprintf ("dt = %g", x{1}), {x{1}, zeta, T, p},
                             {x{1}, zeta, T, p});
  endfor
  for x = {NaN, Inf, -Inf, 0, -0, 1, -1, 1 + eps, -1 - eps, 2, -2, 1e300}
    cases{end+1} = computed ("oscstep", sprintf ("zeta = %.17g", x{1}), {dt, x{1}, T, p},
                             {dt, x{1}, T, p});
  endfor
  for x = {NaN, Inf, -Inf, 0, -0, -1, 1e-300, tiny, 1e300, realmax}
    cases{end+1} = computed ("oscstep", sprintf ("T = %g", x{1}), {dt, zeta, x{1}, p},
                             {dt, zeta, x{1}, p});
  endfor
  records = {
    "record NaN first",          [NaN, p(2:end)]
    "record NaN in the middle",  [p(1:9), NaN, p(11:end)]
    "record +Inf and -Inf",      [p(1:4), Inf, -Inf, p(7:end)]
    "record of -0",              -zeros(1, 8)
    "record near realmax",       realmax * [0, 1, -1, 1]
    "record subnormal",          5e-324 * [1, -3, 7, 2]
    "record of one sample",      0.75
    "record of two samples",     [0.75, -0.25]
    "record of 10^4 samples",    sin((0:9999) * 0.01)
  };
  for k = 1:rows (records)
    [what, q] = records{k, :};
    cases{end+1} = computed ("oscstep", what, {dt, zeta, T, q}, {dt, zeta, T, q});
  endfor
endfunction

## oscpeaks: the special values, the substep-count boundary and its refusal.
function cases = peaks_special_cases ()
  [~, probe] = probes ();
  [dt, zetas, periods, p] = probe{:};
  too_short = "Period too short for the sampling step: over 2147483647 substeps.";
  cases = {};
  ## realmax / (0.1 T) overflows for every period here: an infinite ratio,
  ## no substep, and zeros rather than the refusal.
  for x = {NaN, Inf, -Inf, 0, -0, -0.01, 1e-300, realmax}
    cases{end+1} = computed ("oscpeaks", sprintf ("dt = %g", x{1}),
                             {x{1}, zetas, periods, p}, {x{1}, zetas, periods, p});
  endfor
  ## A step so long that a period's count passes 32 bits is refused.
  for x = {1e300, 1e306}
    cases{end+1} = refused ("oscpeaks", sprintf ("dt = %g", x{1}),
                            {x{1}, zetas, periods, p}, 1, too_short);
  endfor
  zs = [NaN, Inf, -Inf, 0, -0, 1, -1, 1 + eps, -1 - eps, 2, -2, 1 - eps, 0.999999];
  cases{end+1} = computed ("oscpeaks", "zetas at and beyond +-1, NaN, +-Inf",
                           {dt, zs, [0, periods], p}, {dt, zs, [0, periods], p});
  ## 5e-324 * 0.1 underflows to 0: an infinite ratio, like a zero period.
  ts = [0, -0, -1, NaN, Inf, -Inf, 1e300, realmax, 2e4, 0.1, 0.0999, 5e-324];
  cases{end+1} = computed ("oscpeaks", "periods 0, -0, <0, NaN, +-Inf, huge, 5e-324",
                           {dt, zetas, ts, p}, {dt, zetas, ts, p}, @documented_periods);
  for x = {1e-300, 1e-12}
    cases{end+1} = refused ("oscpeaks", sprintf ("periods [1 %g]", x{1}),
                            {dt, zetas, [1, x{1}], p}, 1, too_short);
  endfor
  ## With a positive step a negative period, however short, runs no substep.
  cases{end+1} = computed ("oscpeaks", "periods [1 -1e-12]", {dt, zetas, [1, -1e-12], p},
                           {dt, zetas, [1, -1e-12], p}, @documented_periods);
  cases{end+1} = refused ("oscpeaks", "dt < 0 with a tiny period < 0",
                          {-1, zetas, -1e-12, p}, 1, too_short);
  cases{end+1} = computed ("oscpeaks", "tiny period, no damping ratio: np-by-0",
                           {1, [], [1, 1e-12], p}, {1, [], [1, 1e-12], p});

  ## The boundary: at dt = 1 the pair of adjacent periods where the count
  ## stops fitting 32 bits. The accepted one runs no interval (one sample).
  [ok, bad] = count_boundary (1);
  cases{end+1} = refused ("oscpeaks", sprintf ("boundary: T = %.17g", bad),
                          {1, 0.05, bad, 0}, 1, too_short);
  cases{end+1} = computed ("oscpeaks", sprintf ("boundary: T = %.17g", ok),
                           {1, 0.05, ok, 0}, {1, 0.05, ok, 0});
  cases{end+1} = computed ("oscpeaks", "a million substeps per interval",
                           {1, 0.05, 1e-5, [0, 1, 0]}, {1, 0.05, 1e-5, [0, 1, 0]});

  records = {
    "record NaN first",          [NaN, p(2:end)]
    "record NaN in the middle",  [p(1:9), NaN, p(11:end)]
    "record +Inf in the middle", [p(1:14), Inf, p(16:end)]
    "record near realmax",       realmax * [0, 1, -1, 1]
    "record subnormal",          5e-324 * [1, -3, 7, 2]
    "record of one sample",      0.75
  };
  for k = 1:rows (records)
    [what, q] = records{k, :};
    cases{end+1} = computed ("oscpeaks", what, {dt, zetas, periods, q},
                             {dt, zetas, periods, q}, @documented_record);
  endfor
endfunction

## Adjacent periods (ok > bad) at step dt: bad gives a substep count of 2^31
## or more, ok the largest count below it.
function [ok, bad] = count_boundary (dt)
  ratio = @(T) ((dt / (T * 0.1)) + 1) - 0.00001;
  up = @(x) typecast (typecast (x, "uint64") + 1, "double");
  down = @(x) typecast (typecast (x, "uint64") - 1, "double");
  T = 10 * dt / (2^31 - 1 + 0.00001);
  while (ratio (T) >= 2^31)
    T = up (T);
  endwhile
  while (ratio (down (T)) < 2^31)
    T = down (T);
  endwhile
  ok = T;
  bad = down (T);
endfunction

## Each count of inputs and outputs: inputs are checked first, then outputs.
function cases = count_cases ()
  [step_probe, peaks_probe] = probes ();
  extra = {5, "x"};
  cases = {};
  for fn = {"oscstep", "oscpeaks"}
    fn = fn{1};
    if (strcmp (fn, "oscstep"))
      args = [step_probe, extra];
      need = 3;
      out_msg = "Three output required.";
    else
      args = [peaks_probe, extra];
      need = 1;
      out_msg = "One output required.";
    endif
    for nin = 0:6
      for nout = 0:4
        what = sprintf ("%d inputs, %d outputs", nin, nout);
        if (nin != 4)
          cases{end+1} = refused (fn, what, args(1:nin), nout, "Four inputs required.");
        elseif (nout != need)
          cases{end+1} = refused (fn, what, args(1:nin), nout, out_msg);
        else
          cases{end+1} = computed (fn, what, args(1:4), args(1:4));
        endif
      endfor
    endfor
  endfor
endfunction

## Several faults at once: the first check in order decides the message.
function cases = order_cases ()
  [step_probe, peaks_probe] = probes ();
  s = step_probe;
  q = peaks_probe;
  scalar = "First input argument must be a scalar.";
  cases = {
    refused("oscstep", "3 inputs, one of them single", {single(1), 2, 3}, 3, "Four inputs required.")
    refused("oscstep", "1 output, a bad scalar", {single(1), s{2:4}}, 1, "Three output required.")
    refused("oscstep", "bad T and a bad record", {s{1:2}, int8(1), {}}, 3, scalar)
    refused("oscstep", "bad dt, then a good scalar", {"a", s{2:4}}, 3, scalar)
    refused("oscpeaks", "bad dt and bad lists", {[1 2], single(1), {}, @sin}, 1, scalar)
    refused("oscpeaks", "bad zetas and periods 0x2", {q{1}, single(1), zeros(0, 2), q{4}}, 1, ...
            "Second input argument must be a real double array.")
    refused("oscpeaks", "zetas 0x2 and a single record", {q{1}, zeros(0, 2), q{3}, single(1)}, 1, ...
            "Second input argument has columns but no rows.")
    refused("oscpeaks", "periods 0x2 and a cell record", {q{1:2}, zeros(0, 2), {}}, 1, ...
            "Third input argument has columns but no rows.")
    refused("oscpeaks", "tiny period and a logical record", {1, 0.05, 1e-12, true}, 1, ...
            "Fourth input argument must be a real double array.")
  }.';
endfunction

## ----------------------------------------------------------------------
## Running and judging a case.

function [outs, msg] = invoke (c)
  f = c.thunk;
  if (isempty (f))
    f = @() feval (c.fn, c.args{:});
  endif
  outs = cell (1, c.nout);
  msg = "";
  lastwarn ("", "");
  try
    if (c.nout == 0)
      f ();
    else
      [outs{1:c.nout}] = f ();
    endif
  catch err
    msg = err.message;
  end_try_catch
endfunction

function problem = judge (c, outs, msg)
  [~, warned] = lastwarn ();
  problem = judge_result (c, outs, msg);
  want = expected_warning (c);
  if (! strcmp (warned, want))
    problem = [problem sprintf(" | wanted warning \"%s\", got \"%s\"", want, warned)];
  endif
endfunction

## The last warning a case should give: none when refused; otherwise
## unstableStep (given last) for oscstep past dt/T = sqrt(3)/pi, with omega
## formed as the plug-in forms it, else columnList for a list of more than
## one row that holds a value. rotdpeaks takes rows and columns alike, and
## warns of neither.
function id = expected_warning (c)
  id = "";
  if (! isempty (c.want) || any (strcmp (c.fn, {"rotdpeaks", "motionmeasures"})))
    return;
  endif
  for pos = ifelse_ (strcmp (c.fn, "oscstep"), 4, 2:4)
    if (numel (c.args) >= pos)
      sz = size (c.args{pos});
      if (sz(1) > 1 && prod (sz(2:end)) > 0)
        id = "oscspectra:columnList";
      endif
    endif
  endfor
  if (strcmp (c.fn, "oscstep") && abs (6.283185308 / c.read{3} * c.read{1}) > 3.4641016151377544)
    id = "oscspectra:unstableStep";
  endif
endfunction

function problem = judge_result (c, outs, msg)
  problem = "";
  if (! isempty (c.want))
    want = [c.fn ": " c.want];
    if (! strcmp (msg, want))
      problem = sprintf ("wanted refusal \"%s\", got \"%s\"", want, msg);
    endif
    return;
  endif
  if (! isempty (msg))
    problem = sprintf ("wanted a result, got \"%s\"", msg);
    return;
  endif
  ## Called without an output (motionmeasures at the prompt): no refusal.
  if (c.nout == 0)
    return;
  endif
  if (strcmp (c.fn, "oscstep"))
    problem = judge_step (outs, c.read);
  elseif (strcmp (c.fn, "rotdpeaks"))
    problem = judge_rotd (outs{1}, c.read);
  elseif (strcmp (c.fn, "motionmeasures"))
    problem = judge_measures (outs{1}, c.read);
  elseif (strcmp (c.fn, "responsepeaks"))
    [problem, outs] = judge_spectra (outs{1}, c.read);
  else
    problem = judge_peaks (outs{1}, c.read);
  endif
  if (isempty (problem) && ! isempty (c.check))
    problem = c.check (outs, c.read);
  endif
endfunction

## Three 1-by-N real double histories, bit for bit the core's (NaN by class),
## starting from rest: u(1) = v(1) = +0, and a(1) = p(1) while omega^2 is
## finite; a zero period makes every acceleration NaN and every later state
## NaN, and so does a zero step after the first sample.
function problem = judge_step (outs, read)
  [dt, zeta, T, p] = read{:};
  n = numel (p);
  problem = "";
  for k = 1:3
    x = outs{k};
    if (! (isa (x, "double") && isreal (x) && ! issparse (x) && isequal (size (x), [1, n])))
      problem = sprintf ("output %d is %s %s, wanted 1x%d real double", k,
                         class (x), mat2str (size (x)), n);
      return;
    endif
  endfor
  if (n == 0)
    return;
  endif
  [u, v, a] = outs{:};
  ref = cell (1, 3);
  [ref{:}] = core_reference ("step", dt, zeta, T, p);
  if (! same (outs, ref))
    problem = "differs from the core";
  elseif (! (bits ({u(1)}){1} == 0 && bits ({v(1)}){1} == 0))
    problem = "not at rest at the start";
  elseif (isfinite ((6.283185308 / T)^2) && ! same ({a(1)}, {p(1)}))
    problem = "a(1) is not p(1)";
  elseif (T == 0 && ! (all (isnan (a)) && all (isnan ([u(2:end), v(2:end)]))))
    problem = "a zero period is not NaN throughout";
  elseif (dt == 0 && T != 0 && ! all (isnan ([u(2:end), v(2:end), a(2:end)])))
    problem = "a zero step is not NaN after the start";
  endif
endfunction

## An np-by-nd real double table, bit for bit the core's (NaN by class),
## never negative; a zero period gives NaN, and where omega is finite a
## record of one sample or a damping ratio outside (-1, 1) gives 0.
function problem = judge_peaks (S, read)
  [dt, zetas, periods, p] = read{:};
  nd = numel (zetas);
  np = numel (periods);
  problem = "";
  if (! (isa (S, "double") && isreal (S) && ! issparse (S) && isequal (size (S), [np, nd])))
    problem = sprintf ("table is %s %s, wanted %dx%d real double", class (S),
                       mat2str (size (S)), np, nd);
    return;
  endif
  if (isempty (S))
    return;
  endif
  if (! same ({S}, {core_reference("peaks", dt, zetas, periods, p)}))
    problem = "differs from the core";
    return;
  endif
  omega_finite = isfinite (6.283185308 ./ periods(:));
  outside = ! (abs (zetas) < 1);
  if (any (S(:) < 0))
    problem = "negative entry";
  elseif (! all (all (isnan (S(periods == 0, :)))))
    problem = "a zero period is not NaN";
  elseif (numel (p) <= 1 && any (any (S(omega_finite, :) != 0)))
    problem = "a record of one sample is not 0";
  elseif (any (any (S(omega_finite, outside) != 0)))
    problem = "a damping ratio outside (-1, 1) is not 0";
  endif
endfunction

## responsepeaks: every case of oscpeaks made without a written-out call, to
## the same outcome: oscpeaks's checks, messages and warnings.
function twins = spectra_cases (cases)
  twins = {};
  for k = 1:numel (cases)
    c = cases{k};
    if (strcmp (c.fn, "oscpeaks") && isempty (c.thunk))
      c.fn = "responsepeaks";
      twins{end+1} = c;
    endif
  endfor
endfunction

## A 1-by-1 struct of the fields SD, PSV, PSA, SV and SA, each bit for bit
## the core's (NaN by class); PSA judged as oscpeaks's table, and every
## table NaN where it is NaN. Gives the PSA table, as
## the checks of oscpeaks's outcomes read it, in outs.
function [problem, outs] = judge_spectra (S, read)
  [dt, zetas, periods, p] = read{:};
  names = {"SD"; "PSV"; "PSA"; "SV"; "SA"};
  outs = {[]};
  if (! (isstruct (S) && isequal (size (S), [1, 1]) && isequal (fieldnames (S), names)))
    problem = "not a 1x1 struct of SD, PSV, PSA, SV and SA";
    return;
  endif
  outs = {S.PSA};
  problem = judge_peaks (S.PSA, read);
  if (! isempty (problem))
    problem = ["PSA: " problem];
    return;
  endif
  ref = core_reference ("spectra", dt, zetas, periods, p);
  for k = 1:5
    T = S.(names{k});
    if (! (isa (T, "double") && isreal (T) && isequal (size (T), size (S.PSA))))
      problem = sprintf ("%s is %s %s", names{k}, class (T), mat2str (size (T)));
    elseif (! same ({T}, {ref.(names{k})}))
      problem = [names{k} " differs from the core"];
    elseif (! isequal (isnan (T), isnan (S.PSA)))
      problem = [names{k} " is not NaN where PSA is"];
    endif
    if (! isempty (problem))
      return;
    endif
  endfor
endfunction

## With a positive step: negative periods, periods of a million steps and
## more, and periods whose ratio is not finite give 0 where omega is finite.
function problem = documented_periods (outs, read)
  [dt, ~, periods] = read{:};
  S = outs{1};
  long = periods < 0 | periods > 1e6 * dt | isnan (periods) | isinf (periods);
  problem = "";
  if (any (any (S(long & isfinite (6.283185308 ./ periods), :) != 0)))
    problem = "a negative, very long or non-finite period is not 0";
  elseif (! all (all (isnan (S(periods == 5e-324, :)))))
    problem = "a period whose ratio overflows is not NaN";
  endif
endfunction

## A NaN or infinite sample freezes each entry at its value for the record
## cut just before that sample (0 when it is the first or second sample).
function problem = documented_record (outs, read)
  [dt, zetas, periods, p] = read{:};
  S = outs{1};
  problem = "";
  k = find (! isfinite (p), 1);
  if (isempty (k))
    return;
  endif
  if (k <= 2)
    cut = zeros (size (S));
  else
    cut = oscpeaks (dt, zetas, periods, p(1:k-1));
  endif
  if (! same ({S}, {cut}))
    problem = "not frozen at the record cut before the bad sample";
  endif
endfunction

## An np-by-nd-by-nq real double array, bit for bit the core's (NaN by
## class), never negative; a zero period gives NaN, and where omega is finite
## a pair of fewer than two samples or a damping ratio outside (-1, 1) gives 0.
function problem = judge_rotd (S, read)
  [dt, zetas, periods, p1, p2, nn] = read{:};
  nd = numel (zetas);
  np = numel (periods);
  nq = numel (nn);
  problem = "";
  if (! (isa (S, "double") && isreal (S) && ! issparse (S) && ndims (S) <= 3
         && isequal ([size(S, 1), size(S, 2), size(S, 3)], [np, nd, nq])))
    problem = sprintf ("result is %s %s, wanted %dx%dx%d real double", class (S),
                       mat2str (size (S)), np, nd, nq);
    return;
  endif
  if (isempty (S))
    return;
  endif
  if (! same ({S}, {core_reference("rotd", dt, zetas, periods, p1, p2, nn)}))
    problem = "differs from the core";
    return;
  endif
  omega_finite = isfinite (6.283185308 ./ periods(:));
  outside = ! (abs (zetas) < 1);
  if (any (S(:) < 0))
    problem = "negative entry";
  elseif (! all (all (all (isnan (S(periods == 0, :, :))))))
    problem = "a zero period is not NaN";
  elseif (numel (p1) <= 1 && any (any (any (S(omega_finite, :, :) != 0))))
    problem = "a pair of one sample is not 0";
  elseif (any (any (any (S(omega_finite, outside, :) != 0))))
    problem = "a damping ratio outside (-1, 1) is not 0";
  endif
endfunction

## rotdpeaks: every position against every kind of array. Every list is a
## vector, a row or a column alike, of rows times columns values; both
## components must have the same length, and percentiles lie in [0, 100].
function cases = rotd_kind_cases ()
  ordinal = {"First", "Second", "Third", "Fourth", "Fifth", "Sixth"};
  kinds = array_kinds ();
  [~, ~, good] = probes ();
  cases = {};
  for pos = 1:6
    for k = 1:rows (kinds)
      [label, value, scalar_ok, list_outcome] = kinds{k, :};
      args = good;
      args{pos} = value;
      what = sprintf ("arg %d = %s", pos, label);
      if (pos == 1)
        if (scalar_ok)
          read = good;
          read{1} = double (full (value(1)));
          cases{end+1} = computed ("rotdpeaks", what, args, read);
        else
          cases{end+1} = refused ("rotdpeaks", what, args, 1, "First input argument must be a scalar.");
        endif
        continue;
      endif
      if (strcmp (list_outcome, "type"))
        cases{end+1} = refused ("rotdpeaks", what, args, 1,
                                [ordinal{pos} " input argument must be a real double array."]);
        continue;
      endif
      if (rows (value) > 1 && numel (value) / rows (value) > 1)
        cases{end+1} = refused ("rotdpeaks", what, args, 1,
                                [ordinal{pos} " input argument must be a vector."]);
        continue;
      endif
      v = reshape (double (value), 1, []);
      if (pos == 4 || pos == 5)
        ## The other component of the same length.
        args{9 - pos} = 0.3 * (1:numel (v)) / max (numel (v), 1);
      endif
      read = args;
      read{pos} = v;
      if (pos == 6 && ! all (v >= 0 & v <= 100))
        cases{end+1} = refused ("rotdpeaks", what, args, 1,
                                "Sixth input argument must hold percentiles from 0 to 100.");
      else
        cases{end+1} = computed ("rotdpeaks", what, args, read);
      endif
    endfor
  endfor
endfunction

## Each count of inputs and outputs: inputs are checked first, then outputs;
## five inputs take the median.
function cases = rotd_count_cases ()
  [~, ~, good] = probes ();
  args = [good, {"x"}];
  cases = {};
  for nin = 0:7
    for nout = 0:2
      what = sprintf ("%d inputs, %d outputs", nin, nout);
      if (nin != 5 && nin != 6)
        cases{end+1} = refused ("rotdpeaks", what, args(1:nin), nout, "Five or six inputs required.");
      elseif (nout != 1)
        cases{end+1} = refused ("rotdpeaks", what, args(1:nin), nout, "One output required.");
      else
        read = args(1:6);
        if (nin == 5)
          read{6} = 50;
        endif
        cases{end+1} = computed ("rotdpeaks", what, args(1:nin), read);
      endif
    endfor
  endfor
endfunction

## rotdpeaks: special values, lengths and the refusals in their order.
function cases = rotd_special_cases ()
  [~, ~, good] = probes ();
  [dt, zetas, periods, p1, p2, nn] = good{:};
  pct = "Sixth input argument must hold percentiles from 0 to 100.";
  cases = {};
  for x = {NaN, -Inf, Inf, -1, -eps, 100 + 1e-13, 101}
    cases{end+1} = refused ("rotdpeaks", sprintf ("percentile %g", x{1}),
                            {dt, zetas, periods, p1, p2, [50, x{1}]}, 1, pct);
  endfor
  cases{end+1} = computed ("rotdpeaks", "percentiles 0, 100, repeated, unsorted",
                           {dt, zetas, periods, p1, p2, [100, 0, 50, 50, 0.1, 99.9]},
                           {dt, zetas, periods, p1, p2, [100, 0, 50, 50, 0.1, 99.9]});
  cases{end+1} = refused ("rotdpeaks", "components of 30 and 29 samples",
                          {dt, zetas, periods, p1, p2(1:end-1)}, 1,
                          "Fourth and fifth input arguments must have the same length.");
  cases{end+1} = refused ("rotdpeaks", "a row and a longer column",
                          {dt, zetas, periods, p1, [p2, 1].'}, 1,
                          "Fourth and fifth input arguments must have the same length.");
  cases{end+1} = computed ("rotdpeaks", "a row and a column of one length",
                           {dt, zetas, periods, p1, p2.', nn}, {dt, zetas, periods, p1, p2, nn});
  cases{end+1} = refused ("rotdpeaks", "a tiny period", {1, 0.05, [1, 1e-12], p1, p2}, 1,
                          "Period too short for the sampling step: over 2147483647 substeps.");
  cases{end+1} = computed ("rotdpeaks", "a tiny period, no percentile",
                           {1, 0.05, [1, 1e-12], p1, p2, []}, {1, 0.05, [1, 1e-12], p1, p2, []});
  ts = [0, -0, -1, NaN, Inf, 1e300, 2e4, 0.1, 0.0999, 5e-324];
  zs = [NaN, Inf, 0, 1, -1, 1 - eps, 0.999999];
  cases{end+1} = computed ("rotdpeaks", "special periods and damping ratios",
                           {dt, zs, ts, p1, p2, nn}, {dt, zs, ts, p1, p2, nn});
  for x = {NaN, Inf, 0, -0.01, realmax}
    cases{end+1} = computed ("rotdpeaks", sprintf ("dt = %g", x{1}),
                             {x{1}, zetas, periods, p1, p2, nn}, {x{1}, zetas, periods, p1, p2, nn});
  endfor
  records = {
    "p1 NaN first",        [NaN, p1(2:end)],          p2
    "p2 NaN in the middle", p1,                      [p2(1:9), NaN, p2(11:end)]
    "p1 +Inf, p2 -Inf",    [p1(1:4), Inf, p1(6:end)], [p2(1:6), -Inf, p2(8:end)]
    "near realmax",        realmax * [0, 1, -1, 1],   realmax * [1, 0, 1, -1]
    "subnormal",           5e-324 * [1, -3, 7, 2],    5e-324 * [2, 2, -1, 0]
    "one sample each",     0.75,                      -0.5
    "no samples",          [],                        []
  };
  for k = 1:rows (records)
    [what, q1, q2] = records{k, :};
    cases{end+1} = computed ("rotdpeaks", what, {dt, zetas, periods, q1, q2, nn},
                             {dt, zetas, periods, reshape(q1, 1, []), reshape(q2, 1, []), nn});
  endfor
endfunction

## motionmeasures: every position of the pair's form (dt, p1, p2,
## percentiles) against every kind of array. The records and percentiles
## are vectors, rows or columns alike; a char array from the third input on
## starts the options, so there it is an option's name (or a name without
## its value); the step must be positive and finite. A computed case reads
## {dt, g, p} or {dt, g, p1, p2, percentiles}.
function cases = measures_kind_cases ()
  ordinal = {"First", "Second", "Third", "Fourth"};
  kinds = array_kinds ();
  [~, ~, ~, good] = probes ();
  step = "First input argument must be a positive finite step.";
  cases = {};
  for pos = 1:4
    for k = 1:rows (kinds)
      [label, value, scalar_ok, list_outcome] = kinds{k, :};
      args = good;
      args{pos} = value;
      what = sprintf ("arg %d = %s", pos, label);
      read = [{good{1}, 1}, good(2:4)];
      if (pos == 1)
        if (! scalar_ok)
          cases{end+1} = refused ("motionmeasures", what, args, 1, "First input argument must be a scalar.");
        elseif (! (double (full (value(1))) > 0))
          cases{end+1} = refused ("motionmeasures", what, args, 1, step);
        else
          read{1} = double (full (value(1)));
          cases{end+1} = computed ("motionmeasures", what, args, read);
        endif
        continue;
      endif
      if (ischar (value) && pos == 3)
        ## (dt, p1, NAME, percentiles): an option that does not exist.
        if (rows (value) > 1)
          want = "Unknown option: the only option is 'Units'.";
        else
          want = sprintf ("Unknown option '%s': the only option is 'Units'.", value);
        endif
        cases{end+1} = refused ("motionmeasures", what, args, 1, want);
        continue;
      elseif (ischar (value) && pos == 4)
        cases{end+1} = refused ("motionmeasures", what, args, 1, "Options come in pairs: 'Units', U.");
        continue;
      endif
      if (strcmp (list_outcome, "type"))
        cases{end+1} = refused ("motionmeasures", what, args, 1,
                                [ordinal{pos} " input argument must be a real double array."]);
        continue;
      endif
      if (rows (value) > 1 && numel (value) / rows (value) > 1)
        cases{end+1} = refused ("motionmeasures", what, args, 1,
                                [ordinal{pos} " input argument must be a vector."]);
        continue;
      endif
      v = reshape (double (value), 1, []);
      if (pos == 2 || pos == 3)
        ## The other component of the same length.
        args{5 - pos} = 0.3 * (1:numel (v)) / max (numel (v), 1);
        read{6 - pos} = args{5 - pos};
      endif
      read{pos + 1} = v;
      if (pos == 4 && ! all (v >= 0 & v <= 100))
        cases{end+1} = refused ("motionmeasures", what, args, 1,
                                "Fourth input argument must hold percentiles from 0 to 100.");
      else
        cases{end+1} = computed ("motionmeasures", what, args, read);
      endif
    endfor
  endfor
endfunction

## Each count of inputs and outputs: at least two inputs, then at most one
## output; two inputs are one record, three a pair at the median.
function cases = measures_count_cases ()
  [~, ~, ~, good] = probes ();
  [dt, p1, p2, nn] = good{:};
  args = [good, {"Units", "gal"}];
  reads = {{}, {}, {dt, 1, p1}, {dt, 1, p1, p2, 50}, {dt, 1, p1, p2, nn}, ...
           {}, {dt, 980.665, p1, p2, nn}};
  cases = {};
  for nin = 0:6
    for nout = 0:2
      what = sprintf ("%d inputs, %d outputs", nin, nout);
      if (nin < 2)
        cases{end+1} = refused ("motionmeasures", what, args(1:nin), nout, "Two or more inputs required.");
      elseif (nout > 1)
        cases{end+1} = refused ("motionmeasures", what, args(1:nin), nout, "One output required.");
      elseif (nin == 5)
        cases{end+1} = refused ("motionmeasures", what, args(1:nin), nout, "Options come in pairs: 'Units', U.");
      else
        c = computed ("motionmeasures", what, args(1:nin), reads{nin + 1});
        c.nout = nout;
        cases{end+1} = c;
      endif
    endfor
  endfor
endfunction

## motionmeasures: the special steps, samples and percentiles, the units,
## and the refusals of the options in their order.
function cases = measures_special_cases ()
  [~, ~, ~, good] = probes ();
  [dt, p1, p2, nn] = good{:};
  step = "First input argument must be a positive finite step.";
  units = "Units must be 'g', 'cm/s^2' (or 'gal'), 'm/s^2' or 'mm/s^2'.";
  cases = {};
  for x = {NaN, Inf, -Inf, 0, -0, -0.01}
    cases{end+1} = refused ("motionmeasures", sprintf ("dt = %g", x{1}), {x{1}, p1}, 1, step);
  endfor
  for x = {5e-324, realmin, 1e300, realmax}
    cases{end+1} = computed ("motionmeasures", sprintf ("dt = %g", x{1}), {x{1}, p1, p2, nn},
                             {x{1}, 1, p1, p2, nn});
  endfor
  for x = {NaN, -Inf, Inf, -1, -eps, 100 + 1e-13, 101}
    cases{end+1} = refused ("motionmeasures", sprintf ("percentile %g", x{1}),
                            {dt, p1, p2, [50, x{1}]}, 1,
                            "Fourth input argument must hold percentiles from 0 to 100.");
  endfor
  cases{end+1} = computed ("motionmeasures", "percentiles 0, 100, repeated, unsorted",
                           {dt, p1, p2, [100, 0, 50, 50, 0.1, 99.9]},
                           {dt, 1, p1, p2, [100, 0, 50, 50, 0.1, 99.9]});
  cases{end+1} = computed ("motionmeasures", "no percentile", {dt, p1, p2, []},
                           {dt, 1, p1, p2, zeros(1, 0)});
  cases{end+1} = refused ("motionmeasures", "components of 30 and 29 samples",
                          {dt, p1, p2(1:end-1)}, 1,
                          "Second and third input arguments must have the same length.");
  cases{end+1} = computed ("motionmeasures", "a row and a column of one length",
                           {dt, p1, p2.', nn}, {dt, 1, p1, p2, nn});
  records = {
    "p1 NaN first",         [NaN, p1(2:end)],          p2
    "p2 NaN in the middle", p1,                        [p2(1:9), NaN, p2(11:end)]
    "p1 +Inf, p2 -Inf",     [p1(1:4), Inf, p1(6:end)], [p2(1:6), -Inf, p2(8:end)]
    "near realmax",         realmax * [0, 1, -1, 1],   realmax * [1, 0, 1, -1]
    "squares overflow",     1e200 * [0, 3, 1, 2],      1e200 * [1, -1, 2, 0]
    "subnormal",            5e-324 * [1, -3, 7, 2],    5e-324 * [2, 2, -1, 0]
    "one sample each",      0.75,                      -0.5
    "no samples",           [],                        []
  };
  for k = 1:rows (records)
    [what, q1, q2] = records{k, :};
    q1 = reshape (q1, 1, []);
    q2 = reshape (q2, 1, []);
    cases{end+1} = computed ("motionmeasures", what, {dt, q1, q2, nn}, {dt, 1, q1, q2, nn});
    cases{end+1} = computed ("motionmeasures", [what ", p1 alone"], {dt, q1}, {dt, 1, q1});
  endfor
  for u = {{"g", 1}, {"cm/s^2", 980.665}, {"gal", 980.665}, {"Gal", 980.665}, ...
           {"m/s^2", 9.80665}, {"mm/s^2", 9806.65}}
    [name, g] = u{1}{:};
    cases{end+1} = computed ("motionmeasures", ["Units " name], {dt, p1, "units", name},
                             {dt, g, p1});
  endfor
  cases{end+1} = computed ("motionmeasures", "Units twice, the last one taken",
                           {dt, p1, p2, nn, "Units", "g", "UNITS", "m/s^2"},
                           {dt, 9.80665, p1, p2, nn});
  bad = {
    "Units counts",          {dt, p1, "Units", "counts"},        units
    "Units ''",              {dt, p1, "Units", ""},              units
    "Units G",               {dt, p1, "Units", "G"},             units
    "Units 9.80665",         {dt, p1, "Units", 9.80665},         units
    "Units a cell",          {dt, p1, "Units", {"g"}},           units
    "Units char 2x1",        {dt, p1, "Units", ["g"; "g"]},      units
    "Units of 64 chars",     {dt, p1, "Units", repmat("g", 1, 64)}, units
    "name a number",         {dt, p1, p2, nn, 7, "g"},           "An option name must be text: the only option is 'Units'."
    "name a cell",           {dt, p1, p2, nn, {"Units"}, "g"},   "An option name must be text: the only option is 'Units'."
    "name Channel",          {dt, p1, "Channel", 1},             "Unknown option 'Channel': the only option is 'Units'."
    "name of 64 chars",      {dt, p1, repmat("u", 1, 64), "g"},  "Unknown option: the only option is 'Units'."
    "name with a NUL",       {dt, p1, ["Units" 0], "g"},         "Unknown option: the only option is 'Units'."
    "a name alone",          {dt, p1, p2, nn, "Units"},          "Options come in pairs: 'Units', U."
    "a bad unit, then a bad name", {dt, p1, "Units", "x", "Chan", 1}, units
    "a bad step and a bad unit", {0, p1, "Units", "x"},          step
  };
  for k = 1:rows (bad)
    [what, args, want] = bad{k, :};
    cases{end+1} = refused ("motionmeasures", what, args, 1, want);
  endfor
endfunction

## A 1-by-1 struct of PGA, PGV, PGD, CAV, AI, D5_75 and D5_95, bit for bit
## the core's (NaN by class): for a record every field 1-by-1, for a pair
## the first four 1-by-nq; NaN throughout for a NaN or infinite sample or
## no samples, never negative otherwise.
function problem = judge_measures (m, read)
  names = {"PGA"; "PGV"; "PGD"; "CAV"; "AI"; "D5_75"; "D5_95"};
  problem = "";
  if (! (isstruct (m) && isequal (size (m), [1, 1]) && isequal (fieldnames (m), names)))
    problem = "not a 1x1 struct of the seven measures";
    return;
  endif
  if (numel (read) == 3)
    [dt, g, p] = read{:};
    nq = 1;
    ref = core_reference ("measures", dt, g, p);
    bad = ! all (isfinite (p)) || isempty (p);
  else
    [dt, g, p1, p2, nn] = read{:};
    nq = numel (nn);
    ref = core_reference ("pair-measures", dt, g, p1, p2, [nn, 50]);
    bad = ! all (isfinite ([p1, p2])) || isempty (p1);
  endif
  for k = 1:7
    x = m.(names{k});
    want = [1, ifelse_(k <= 4, nq, 1)];
    if (! (isa (x, "double") && isreal (x) && ! issparse (x) && isequal (size (x), want)))
      problem = sprintf ("%s is %s %s, wanted %s", names{k}, class (x), mat2str (size (x)),
                         mat2str (want));
      return;
    endif
    if (k <= 4)
      r = ref(1:nq, k).';
    else
      r = ref(end, k);
    endif
    if (! same ({x}, {r}))
      problem = [names{k} " differs from the core"];
    elseif (bad && ! all (isnan (x)))
      problem = [names{k} " is not NaN for a record without finite samples"];
    elseif (any (x < 0))
      problem = [names{k} " is negative"];
    endif
    if (! isempty (problem))
      return;
    endif
  endfor
endfunction

## ----------------------------------------------------------------------

function b = bits (xs)
  b = cellfun (@(x) typecast (x(:), "uint64"), xs, "UniformOutput", false);
endfunction

## Same bits, or NaN in the same places (the payload of a NaN is not promised).
function tf = same (xs, ys)
  tf = numel (xs) == numel (ys);
  for k = 1:numel (xs)
    x = xs{k}(:);
    y = ys{k}(:);
    tf = tf && isequal (size (x), size (y)) && isequal (isnan (x), isnan (y)) ...
         && isequal (bits ({x(! isnan (x))}), bits ({y(! isnan (y))}));
  endfor
endfunction

function s = shapes (outs)
  s = strjoin (cellfun (@(x) strjoin (arrayfun (@num2str, size (x), "UniformOutput", false), "x"),
                        outs, "UniformOutput", false), " ");
endfunction
