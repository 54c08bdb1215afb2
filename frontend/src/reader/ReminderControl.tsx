import { AlarmClock } from 'lucide-react';
import type { MailRow } from '../bridge';
import { t } from '../i18n';
import { formatMoment } from '../i18n/format';
import { daysLaterAt, localStamp, parseDate } from '../lib/dates';
import { setReminder } from '../mailbox/actions/marks';
import { rowKey } from '../mailbox/model/mail';
import { useMailbox } from '../mailbox/state';
import { askFutureTime, Chip, HUES, IconButton, openMenu, type MenuItems } from '../ui';

const REMINDER_HOUR = 9;

export function reminderTimes(now: Date) {
  const daysToMonday = (8 - now.getDay()) % 7 || 7;
  const after = (days: number) => daysLaterAt(now, days, REMINDER_HOUR);
  return [
    ['tomorrow', after(1)],
    ['monday', after(daysToMonday)],
    ['week', after(7)],
  ] as const;
}

function reminderMenu(row: MailRow): MenuItems {
  async function pick() {
    const at = await askFutureTime({ title: t('reminder.set') });
    if (at) await setReminder(row, at);
  }
  return [
    { title: t('reminder.set') },
    ...reminderTimes(new Date()).map(([name, time]) => ({
      label: t(`reminder.${name}`),
      hint: formatMoment(time),
      run: () => setReminder(row, localStamp(time)),
    })),
    'separator',
    { label: t('common.pickTime'), run: pick },
  ];
}

export function ReminderControl({ row }: { row: MailRow }) {
  const reminder = useMailbox(({ reminders }) => reminders.get(rowKey(row)));
  if (!reminder)
    return (
      <IconButton
        icon={AlarmClock}
        label={t('reminder.set')}
        aria-haspopup="menu"
        onClick={(event) => openMenu(event, reminderMenu(row))}
      />
    );
  return (
    <Chip
      icon={AlarmClock}
      color={HUES.amber}
      title={t('reminder.title')}
      removeLabel={t('reminder.remove')}
      onRemove={() => setReminder(row, null)}
    >
      {formatMoment(parseDate(reminder.at))}
    </Chip>
  );
}
