import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, expect, test, vi } from 'vitest';
import { t } from '../i18n';
import { HOUR } from '../lib/dates';
import { ContextMenu } from '../ui';
import { SendControls } from './SendControls';

const zone = process.env.TZ;
beforeAll(() => void (process.env.TZ = 'Europe/Paris'));
afterEach(cleanup);
afterAll(() => {
  process.env.TZ = zone;
  vi.useRealTimers();
});

const idle = { secondsLeft: null, counting: false, start() {}, cancel() {}, sendNow: async () => {} };

// In Paris the clocks go back from 03:00 to 02:00 on 25 October 2026, so the wall time that each of these asks for comes twice.
test.each([
  ['sendLater.in1h', '2026-10-25T00:20:00Z', 1],
  ['sendLater.in2h', '2026-10-24T23:20:00Z', 2],
] as const)('%s shortly before the clocks go back asks for the moment that far ahead', (label, now, hours) => {
  vi.useFakeTimers().setSystemTime(now);
  const schedule = vi.fn();
  render(
    <>
      <SendControls undo={idle} sending={false} disabled={false} onSend={() => {}} onSchedule={schedule} />
      <ContextMenu />
    </>,
  );
  fireEvent.click(screen.getByRole('button', { name: t('sendLater.button') }));
  fireEvent.click(screen.getByRole('menuitem', { name: new RegExp(t(label)) }));
  expect(new Date(schedule.mock.lastCall![0]).getTime()).toBe(new Date(now).getTime() + hours * HOUR);
});
