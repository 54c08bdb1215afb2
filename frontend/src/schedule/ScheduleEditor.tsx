import { Plus, X } from 'lucide-react';
import { useLayoutEffect, useRef, useState } from 'react';
import type { Schedule } from '../bridge';
import { t } from '../i18n';
import { Button, IconButton, Select } from '../ui';
import { daysOf, MOST_SLOTS, newSlot, WEEKDAYS, withDayToggled, withSlots } from './schedule';

const numbers = (count: number) => Array.from({ length: count }, (_, i) => String(i).padStart(2, '0'));
const HOURS = numbers(24);
const MINUTES = numbers(60);
const asOptions = (values: string[]) => values.map((value) => ({ value, label: value }));

/** The hours, the minutes or the remove button of a slot, by their place in it. */
type Control = 0 | 1 | 2;
const REMOVE = 2;

interface SlotProps {
  slot: string;
  onChange: (slot: string, part: Control) => void;
  onRemove?: () => void;
}

function Slot({ slot, onChange, onRemove }: SlotProps) {
  const [hours, minutes] = slot.split(':');
  return (
    <div className="schedule-slot" role="group" aria-label={t('schedule.slot', { when: `${hours}:${minutes}` })}>
      <Select
        aria-label={t('schedule.hours')}
        value={hours}
        options={asOptions(HOURS)}
        onChange={(chosen) => onChange(`${chosen}:${minutes}:00`, 0)}
      />
      :
      <Select
        aria-label={t('schedule.minutes')}
        value={minutes}
        options={asOptions(MINUTES)}
        onChange={(chosen) => onChange(`${hours}:${chosen}:00`, 1)}
      />
      <IconButton small icon={X} label={t('schedule.removeSlot')} disabled={!onRemove} onClick={onRemove} />
    </div>
  );
}

export function ScheduleEditor({ schedule, onChange }: { schedule: Schedule; onChange: (changed: Schedule) => void }) {
  const { slots } = schedule;
  const days = daysOf(schedule);
  const setSlots = (changed: string[]) => onChange(withSlots(schedule, changed));
  const without = (index: number) => slots.filter((_, other) => other !== index);

  // A slot changed takes its place among the others, where the list that was changed follows it: the keys that step
  // through its hours, as the arrows do, would otherwise go on with the slot that took its place. A control that goes
  // away, as the button of a slot removed or the one that added the last slot, hands the focus on rather than drop it
  // to the page.
  const grid = useRef<HTMLDivElement>(null);
  const adder = useRef<HTMLButtonElement>(null);
  const [focused, setFocused] = useState<{ index: number; control: Control } | 'adder' | null>(null);
  useLayoutEffect(() => {
    if (focused === 'adder') adder.current?.focus();
    else if (focused) {
      const slot = grid.current!.querySelectorAll('.schedule-slot')[focused.index];
      slot?.querySelectorAll<HTMLElement>('select, button')[focused.control]?.focus();
    }
  }, [focused]);

  function change(index: number, slot: string, part: Control) {
    const changed = withSlots(schedule, [...without(index), slot]);
    const place = changed.slots.indexOf(slot);
    if (place !== index) setFocused({ index: place, control: part });
    onChange(changed);
  }

  function remove(index: number) {
    const left = without(index);
    // The slot that takes the place of the one removed, unless the one left can no longer be removed.
    setFocused(left.length > 1 ? { index: Math.min(index, left.length - 1), control: REMOVE } : 'adder');
    setSlots(left);
  }

  function add() {
    const slot = newSlot(slots);
    const changed = withSlots(schedule, [...slots, slot]);
    // The hours of the new slot, which are what the user sets next.
    setFocused({ index: changed.slots.indexOf(slot), control: 0 });
    onChange(changed);
  }

  return (
    <div ref={grid} className="schedule-grid">
      <h3>{t('schedule.slots')}</h3>
      <div className="pv-row pv-wrap">
        {slots.map((slot, index) => (
          <Slot
            key={index}
            slot={slot}
            onChange={(changed, part) => change(index, changed, part)}
            onRemove={slots.length > 1 ? () => remove(index) : undefined}
          />
        ))}
        {slots.length < MOST_SLOTS && (
          <Button ref={adder} variant="quiet" icon={Plus} onClick={add}>
            {t('schedule.addSlot')}
          </Button>
        )}
      </div>
      <h3>{t('schedule.days')}</h3>
      <div className="schedule-days" role="group" aria-label={t('schedule.days')}>
        {WEEKDAYS.map((day) => (
          <Button
            key={day}
            aria-pressed={days.includes(day)}
            // Without a day left, the passes would run every day.
            disabled={days.every((chosen) => chosen === day)}
            onClick={() => onChange(withDayToggled(schedule, day))}
          >
            {t(`schedule.${day}`)}
          </Button>
        ))}
      </div>
    </div>
  );
}
